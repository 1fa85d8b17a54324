#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QWidget>

// The widgets a key's modline row and a nav pad row share: the strip from
// the enable switch to the destination pages, with their captions and
// sheets. The nav row's strip lies 2 pixels further right and 1 higher,
// except the panel that covers the right end of the pages, and has no LED
// columns. One member per widget, named by its object name; the editor
// tells which field changed by these names and the chain reads and writes
// the widgets through them. The forms connect nothing.
class Ui_modlineFormBase
{
public:
    static constexpr int kHeight = 42;
    // Pages of both stacks, in the order of the destination menu.
    static constexpr int kPageCount = 11;

    // Row widgets, left to right.
    QCheckBox *enable = nullptr;
    QLabel *instanceLabel = nullptr;
    QComboBox *initmode = nullptr;
    QSpinBox *initvalue = nullptr;
    QComboBox *source = nullptr;
    QSpinBox *raw = nullptr;
    QLabel *label = nullptr;
    QDoubleSpinBox *gain = nullptr;
    QLabel *label_2 = nullptr;
    QSpinBox *offset = nullptr;
    QLabel *label_3 = nullptr;
    QSpinBox *result = nullptr;
    QComboBox *table = nullptr;
    QSpinBox *min = nullptr;
    QSpinBox *max = nullptr;
    QSpinBox *slew = nullptr;
    QSpinBox *delay = nullptr;
    QSpinBox *outputvalue = nullptr;
    QComboBox *destination = nullptr;
    QStackedWidget *deviceViews = nullptr;
    QLabel *label_4 = nullptr;
    QLabel *hide_border_bleed = nullptr;
    QLabel *label_48 = nullptr;
    QRadioButton *modlinedisplayenable = nullptr;

    // Header labels.
    QLabel *label_13 = nullptr;
    QLabel *label_33 = nullptr;
    QLabel *label_34 = nullptr;
    QLabel *label_35 = nullptr;
    QLabel *label_36 = nullptr;
    QLabel *label_37 = nullptr;
    QLabel *label_38 = nullptr;
    QLabel *label_39 = nullptr;
    QLabel *label_40 = nullptr;
    QLabel *label_41 = nullptr;
    QLabel *label_42 = nullptr;
    QLabel *label_43 = nullptr;
    QLabel *label_44 = nullptr;
    QLabel *label_45 = nullptr;
    QStackedWidget *deviceViewLabels = nullptr;

    // Value pages of deviceViews and what they hold.
    QWidget *noneDeviceView = nullptr;
    QWidget *noteSetDeviceView = nullptr;
    QSpinBox *notenumber = nullptr;
    QSpinBox *notevelocity = nullptr;
    QSpinBox *notechannel = nullptr;
    QComboBox *notedevice = nullptr;
    QWidget *noteLiveDeviceView = nullptr;
    QSpinBox *notelivenumber = nullptr;
    QSpinBox *notelivevelocity = nullptr;
    QSpinBox *notelivechannel = nullptr;
    QComboBox *notelivedevice = nullptr;
    QWidget *controlDeviceView = nullptr;
    QSpinBox *cc = nullptr;
    QSpinBox *controlchannel = nullptr;
    QComboBox *controldevice = nullptr;
    QWidget *bankDeviceView = nullptr;
    QSpinBox *bankmsb = nullptr;
    QSpinBox *bankchannel = nullptr;
    QComboBox *bankdevice = nullptr;
    QWidget *programDeviceView = nullptr;
    QSpinBox *programchannel = nullptr;
    QComboBox *programdevice = nullptr;
    QWidget *bendDeviceView = nullptr;
    QSpinBox *bendchannel = nullptr;
    QComboBox *benddevice = nullptr;
    QWidget *mmcDeviceView = nullptr;
    QSpinBox *mmcdeviceid = nullptr;
    QComboBox *mmcfunction = nullptr;
    QComboBox *mmcdevice = nullptr;
    QWidget *oscDeviceView = nullptr;
    QLineEdit *oscroute = nullptr;
    QWidget *aftertouchDeviceView = nullptr;
    QSpinBox *aftertouchchannel = nullptr;
    QComboBox *aftertouchdevice = nullptr;
    QWidget *polyDeviceView = nullptr;
    QSpinBox *polynote = nullptr;
    QSpinBox *polychannel = nullptr;
    QComboBox *polydevice = nullptr;

    // Caption pages of deviceViewLabels and their labels.
    QWidget *noneDeviceLabel = nullptr;
    QWidget *noteSetDeviceLabel = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_8 = nullptr;
    QWidget *noteLiveDeviceLabel = nullptr;
    QLabel *label_27 = nullptr;
    QLabel *label_11 = nullptr;
    QLabel *label_12 = nullptr;
    QLabel *label_10 = nullptr;
    QWidget *controlDeviceLabel = nullptr;
    QLabel *label_15 = nullptr;
    QLabel *label_16 = nullptr;
    QLabel *label_14 = nullptr;
    QWidget *bankDeviceLabel = nullptr;
    QLabel *label_18 = nullptr;
    QLabel *label_19 = nullptr;
    QLabel *label_17 = nullptr;
    QWidget *programDeviceLabel = nullptr;
    QLabel *label_22 = nullptr;
    QLabel *label_20 = nullptr;
    QWidget *bendDeviceLabel = nullptr;
    QLabel *label_25 = nullptr;
    QLabel *label_23 = nullptr;
    QWidget *mmcDeviceLabel = nullptr;
    QLabel *label_9 = nullptr;
    QLabel *label_26 = nullptr;
    QLabel *label_24 = nullptr;
    QWidget *oscDeviceLabel = nullptr;
    QLabel *label_21 = nullptr;
    QWidget *aftertouchDeviceLabel = nullptr;
    QLabel *label_30 = nullptr;
    QLabel *label_28 = nullptr;
    QWidget *polyDeviceLabel = nullptr;
    QLabel *label_31 = nullptr;
    QLabel *label_32 = nullptr;
    QLabel *label_29 = nullptr;

    // The sheets the forms set; font sizes the look gives in points are
    // written as the same number of pixels.
    static QString rowSheet();
    static QString initModeSheet();
    static QString initValueSheet();
    static QString liveValueSheet();
    static QString displayValueSheet();
    static QString tableSheet();
    static QString valueStackSheet();
    static QString labelStackSheet();
    static QString noteLiveLabelSheet();
    static QString numberLabelSheet();
    static QString dimHeaderSheet();
    static QString dividerSheet();
    static QString arrowSheet();
    static QString borderSheet();
    // The port menus' 8-pixel icons, for the box and its drop-down list. Set
    // as a property instead, the size would make each box build its list at
    // once; in the sheet the list is made when the menu is first opened.
    static QString portMenuSheet();
    // The numbered enable switch of row modlineIndex (0..5).
    static QString enableSheet(int modlineIndex);

protected:
    struct Strip
    {
        QPoint shift;
        QString rawSheet;
        QString initValueSheet;
        QString enableSheet;
    };
    // Everything but the LED columns, the display switch and its arrow.
    void setupStrip(QWidget *form, const Strip &strip);
    // Window title, captions and the items both forms offer alike.
    void retranslateStrip(QWidget *form);
    // Polishes the built form, then sets what makes a combo box build its
    // drop-down list.
    void finishForm(QWidget *form);
    // The row's widgets in tab order, from the enable switch to the
    // destination; each form goes on from there in its own order.
    QList<QWidget *> stripTabOrder() const;

private:
    void setupValuePages();
    void setupLabelPages();
    void setupHeaderLabels(QWidget *form, QPoint shift);
};

// The form of one modline row of a key window: the shared strip, the LED
// columns and the display switch right of them.
class Ui_modlineForm : public Ui_modlineFormBase
{
public:
    static constexpr int kWidth = 1132;

    QComboBox *ledgreen = nullptr;
    QComboBox *ledred = nullptr;
    QLabel *label_46 = nullptr;
    QLabel *label_47 = nullptr;

    // modlineIndex picks the numbered enable switch.
    void setupUi(QWidget *modlineForm, int modlineIndex = 0);
    void retranslateUi(QWidget *modlineForm);

    static QString greenLedSheet();
    static QString redLedSheet();

private:
    void setupStackingAndTabOrder();
};

// The form of one row of the nav pad's window: the shared strip with the
// display switch right after the pages, framed as a panel of its own.
class Ui_navModlineForm : public Ui_modlineFormBase
{
public:
    static constexpr int kWidth = 967;

    // modlineIndex picks the numbered enable switch.
    void setupUi(QWidget *navModlineForm, int modlineIndex = 0);
    void retranslateUi(QWidget *navModlineForm);

    static QString navRowSheet();
};
