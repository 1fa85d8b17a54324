#pragma once

#include "core/SystemNames.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

class QComboBox;

// The settings window's form: a title, a bar of four tab radio buttons and
// the page stack with the global, keys, inputs and pedal pages, placed by
// hand (the window has no layout). Every editing widget's object name is the
// name of the setting it edits; the sensitivity slider's value is held as
// "global_gain". The form only builds widgets and sets their texts: it
// connects nothing.
class Ui_settingsForm
{
public:
    static constexpr int keyCount = trevasko::kKeyCount;
    static constexpr int lineCount = trevasko::kInputLineCount;
    static constexpr int oscCount = trevasko::kOscInputCount;

    // A key row's fields, in the order of the settings' names and of the
    // values sent per key; the columns on screen are ordered by
    // keyColumnOrder.
    enum KeyField { XDead, YDead, XAccel, YAccel, OnThresh, OffThresh, KeyFieldCount };
    static const char *keyFieldName(KeyField field);
    static const KeyField keyColumnOrder[KeyFieldCount];

    // The nav pad's directions, in the order the thresholds are sent.
    enum Direction { North, South, East, West, DirectionCount };
    static const char *directionName(Direction direction);

    struct MidiRow
    {
        QLabel *letter = nullptr;
        QCheckBox *enable = nullptr;
        QComboBox *device = nullptr;
        QSpinBox *channel = nullptr;
        QComboBox *messagetype = nullptr;
        QSpinBox *number = nullptr;
        QSpinBox *inputvalue = nullptr; // shows values, never stored
    };
    struct OscRow
    {
        QLabel *letter = nullptr;
        QCheckBox *enable = nullptr;
        QLineEdit *route = nullptr;
        QSpinBox *value = nullptr; // shows values, never stored
    };

    // Title and tab bar.
    QLabel *label_28 = nullptr;
    QFrame *tabsframe = nullptr;
    QRadioButton *settingsglobalbutton = nullptr;
    QRadioButton *settingskeybutton = nullptr;
    QRadioButton *settingsinputbutton = nullptr;
    QRadioButton *settingspedalbutton = nullptr;

    QStackedWidget *settingsViews = nullptr;

    // Global page.
    QWidget *settingsglobalpage = nullptr;
    QCheckBox *backlighting_enable = nullptr;
    QCheckBox *scenechange_enable = nullptr;
    QCheckBox *sensorresponse_checkbox = nullptr;
    QFrame *frame_2 = nullptr;
    QLabel *label_27 = nullptr;
    QLabel *label_62 = nullptr;
    QRadioButton *keylockoutmode = nullptr;
    QRadioButton *adjacentkeymode = nullptr;
    QRadioButton *multiplekeymode = nullptr;
    QLabel *label_69 = nullptr;
    QLabel *label_139 = nullptr;
    QLabel *label_138 = nullptr;
    QSlider *global_gain_slider = nullptr;
    QToolButton *global_gain_resetbutton = nullptr;

    // Keys page: keySettings[key index][field] is "key<n>_settings_<field>".
    QWidget *settingskeypage = nullptr;
    QFrame *keys_frame = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *keyColumnHeads[KeyFieldCount] = {};
    QLabel *keyRowLabels[keyCount] = {};
    QSpinBox *keySettings[keyCount][KeyFieldCount] = {};
    QFrame *frame = nullptr;
    QLabel *label_19 = nullptr;
    QLabel *navColumnHeads[DirectionCount] = {};
    QLabel *label_26 = nullptr;
    QLabel *label_23 = nullptr;
    QLabel *label_24 = nullptr;
    QSpinBox *navOnThresh[DirectionCount] = {};
    QSpinBox *navOffThresh[DirectionCount] = {};
    QSpinBox *nav_settings_yaccel = nullptr;

    // Inputs page.
    QWidget *settingsinputpage = nullptr;
    QFrame *midiinputframe = nullptr;
    MidiRow midiRows[lineCount];
    QFrame *oscinputframe = nullptr;
    OscRow oscRows[oscCount];
    QSpinBox *osc_ip[4] = {};
    QSpinBox *osc_out_port = nullptr;
    QSpinBox *osc_in_port = nullptr;

    // Pedal page. The calibration view is placed inside pedalLiveWidget by
    // the settings object.
    QWidget *settingspedalpage = nullptr;
    QToolButton *startcalibration_button = nullptr;
    QFrame *pedal_frame = nullptr;
    QFrame *pedal_frame_2 = nullptr;
    QLabel *pedal_top = nullptr;
    QLabel *pedal_arrow = nullptr;
    QLabel *calibrationcomplete = nullptr;
    QLabel *pedal_base = nullptr;
    QLabel *rockyourpedal = nullptr;
    QSlider *livepedalvalue = nullptr;
    QWidget *pedalLiveWidget = nullptr;
    QLabel *pedalsmoothing_label = nullptr;
    QSlider *pedalsmoothing = nullptr;
    QLabel *label_65 = nullptr;
    QToolButton *resetcalibration_button = nullptr;

    void setupUi(QWidget *settingsForm);
    void retranslateUi(QWidget *settingsForm);

    // The tab buttons in page order.
    QRadioButton *tabButton(int page) const;

private:
    void setupGlobalPage();
    void setupKeysPage();
    void setupInputsPage();
    void setupMidiFrame();
    void setupOscFrame();
    void setupPedalPage();
    void setupTabs(QWidget *settingsForm);
    void setTabOrder();
};
