#pragma once

#include "core/SystemNames.h"

#include "ui_SettingsForm.h"
#include "ui_SettingsGlobalPage.h"
#include "ui_SettingsInputPage.h"
#include "ui_SettingsKeyPage.h"
#include "ui_SettingsKeyRow.h"
#include "ui_SettingsMidiLine.h"
#include "ui_SettingsOscLine.h"
#include "ui_SettingsPedalPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

// The settings window's form: a title, a bar of four tab radio buttons and
// the page stack with the global, keys, inputs and pedal pages, placed by
// hand (the window has no layout). Every editing widget's object name is the
// name of the setting it edits; the sensitivity slider's value is held as
// "global_gain". The form only builds widgets and sets their texts: it
// connects nothing.
//
// The window (title, tab bar and the stack of four empty pages) is one
// Designer file and each page's contents another, set up on its page of the
// stack, so a page can be built when it is first shown: the page's widgets
// are made as children of a page already in the window and are styled once.
// The repeated parts are Designer files of one row each (a key row of the
// key grid, a MIDI input line, an OSC input line), set up once per key or
// line, named for it and moved into place; their widgets, and the nav pad's
// and the OSC address's, are gathered in the tables below. A page's members
// and tables are set only once its page is built (isPageBuilt).
class Ui_settingsForm : public Ui_settingsFormDesign,
                        public Ui_settingsGlobalPage,
                        public Ui_settingsKeyPage,
                        public Ui_settingsInputPage,
                        public Ui_settingsPedalPage
{
public:
    // The pages of settingsViews, in stack and tab order.
    enum Page { GlobalPage, KeyPage, InputPage, PedalPage, PageCount };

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

    // Keys page: keySettings[key index][field] is "key<n>_settings_<field>".
    QLabel *keyColumnHeads[KeyFieldCount] = {};
    QLabel *keyRowLabels[trevasko::kKeyCount] = {};
    QSpinBox *keySettings[trevasko::kKeyCount][KeyFieldCount] = {};
    QLabel *navColumnHeads[DirectionCount] = {};
    QSpinBox *navOnThresh[DirectionCount] = {};
    QSpinBox *navOffThresh[DirectionCount] = {};

    // Inputs page.
    MidiRow midiRows[trevasko::kInputLineCount];
    OscRow oscRows[trevasko::kOscInputCount];
    QSpinBox *osc_ip[4] = {};

    // The window with every page. On the pedal page the settings object
    // places the calibration view inside pedalLiveWidget.
    void setupUi(QWidget *settingsForm);
    void retranslateUi(QWidget *settingsForm);

    // The window with its pages still empty, then each page once; the
    // focus chain leads through the built pages in page order.
    void setupWindow(QWidget *settingsForm);
    void setupPage(Page page);
    bool isPageBuilt(Page page) const { return m_pageBuilt[page]; }
    QWidget *pageWidget(Page page) const;

    // The tab buttons in page order.
    QRadioButton *tabButton(int page) const;

private:
    void setupKeyRows();
    void setupInputLines();
    void setTexts();
    void setTabOrder();

    bool m_pageBuilt[PageCount] = {};

    Ui_settingsKeyRow m_keyRows[trevasko::kKeyCount] = {};
    Ui_settingsMidiLine m_midiLines[trevasko::kInputLineCount] = {};
    Ui_settingsOscLine m_oscLines[trevasko::kOscInputCount] = {};
};
