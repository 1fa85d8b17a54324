#pragma once

#include "ui_ModlineBankCaptions.h"
#include "ui_ModlineBankPage.h"
#include "ui_ModlineControlCaptions.h"
#include "ui_ModlineControlPage.h"
#include "ui_ModlineForm.h"
#include "ui_ModlineMmcCaptions.h"
#include "ui_ModlineMmcPage.h"
#include "ui_ModlineNoteLiveCaptions.h"
#include "ui_ModlineNoteLivePage.h"
#include "ui_ModlineNoteSetCaptions.h"
#include "ui_ModlineNoteSetPage.h"
#include "ui_ModlineOscCaptions.h"
#include "ui_ModlineOscPage.h"
#include "ui_ModlineOutputCaptions.h"
#include "ui_ModlineOutputFields.h"
#include "ui_ModlinePolyCaptions.h"
#include "ui_ModlinePolyPage.h"
#include "ui_ModlineStrip.h"
#include "ui_NavModlineForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

// The widgets a key's modline row and a nav pad row share: the strip from
// the enable switch to the destination pages, with their captions and
// sheets (the strip's Designer file). The nav row's strip lies 2 pixels
// further right and 1 higher, except the panel that covers the right end of
// the pages, and has no LED columns. A value page's own fields (note
// number, CC, ...) and its captions have a Designer file each, one for the
// value page and one for the caption page. Eight value pages end in a MIDI
// channel and an output port, one Designer file set up on each page, with
// their captions, another set up on each caption page; MMC has a port but
// no channel, OSC an address where the port would be.
//
// A page's fields, channel and port, with their captions, are set up when
// either stack first shows the page (or buildEveryOutputPart() asks): a row
// shows one page of eleven, and its owner learns of each page set up
// through setOnOutputPartBuilt. Until then their members are null; the pages
// themselves, with the stacks' sheets, exist from the start.
//
// One member per widget, named by its object name; the editor tells which
// field changed by these names and the chain reads and writes the widgets
// through them. What a Designer file cannot hold is set here: fonts in
// pixels (it holds points only), the enable switch's sheet (loaded at run
// time, one per row number), the menus the system's vocabulary fills, the
// tab order across the files, and what must wait until the form is polished.
// The forms connect nothing; every member is null until setupUi.
class Ui_modlineFormBase : public Ui_modlineStrip
{
public:
    static constexpr int kHeight = 42;
    // Pages of both stacks, in the order of the destination menu.
    static constexpr int kPageCount = 11;

    // The value pages' own fields and their captions.
    QSpinBox *notenumber = nullptr;
    QSpinBox *notevelocity = nullptr;
    QSpinBox *notelivenumber = nullptr;
    QSpinBox *notelivevelocity = nullptr;
    QSpinBox *cc = nullptr;
    QSpinBox *bankmsb = nullptr;
    QSpinBox *mmcdeviceid = nullptr;
    QComboBox *mmcfunction = nullptr;
    QComboBox *mmcdevice = nullptr;
    QLineEdit *oscroute = nullptr;
    QSpinBox *polynote = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *label_6 = nullptr;
    QLabel *label_27 = nullptr;
    QLabel *label_11 = nullptr;
    QLabel *label_15 = nullptr;
    QLabel *label_18 = nullptr;
    QLabel *label_9 = nullptr;
    QLabel *label_26 = nullptr;
    QLabel *label_24 = nullptr;
    QLabel *label_21 = nullptr;
    QLabel *label_31 = nullptr;

    // The output fields of the value pages and their captions.
    QSpinBox *notechannel = nullptr;
    QComboBox *notedevice = nullptr;
    QSpinBox *notelivechannel = nullptr;
    QComboBox *notelivedevice = nullptr;
    QSpinBox *controlchannel = nullptr;
    QComboBox *controldevice = nullptr;
    QSpinBox *bankchannel = nullptr;
    QComboBox *bankdevice = nullptr;
    QSpinBox *programchannel = nullptr;
    QComboBox *programdevice = nullptr;
    QSpinBox *bendchannel = nullptr;
    QComboBox *benddevice = nullptr;
    QSpinBox *aftertouchchannel = nullptr;
    QComboBox *aftertouchdevice = nullptr;
    QSpinBox *polychannel = nullptr;
    QComboBox *polydevice = nullptr;
    QLabel *label_7 = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *label_12 = nullptr;
    QLabel *label_10 = nullptr;
    QLabel *label_16 = nullptr;
    QLabel *label_14 = nullptr;
    QLabel *label_19 = nullptr;
    QLabel *label_17 = nullptr;
    QLabel *label_22 = nullptr;
    QLabel *label_20 = nullptr;
    QLabel *label_25 = nullptr;
    QLabel *label_23 = nullptr;
    QLabel *label_30 = nullptr;
    QLabel *label_28 = nullptr;
    QLabel *label_32 = nullptr;
    QLabel *label_29 = nullptr;

    // The numbered enable switch of row modlineIndex (0..5).
    static QString enableSheet(int modlineIndex);

    // The parts each form's own file holds: the display switch, and a key
    // row's LED columns (nullptr on a nav row).
    virtual QRadioButton *displaySwitch() const = 0;
    virtual QComboBox *ledGreenMenu() const { return nullptr; }
    virtual QComboBox *ledRedMenu() const { return nullptr; }

    // Sets up every value page not set up yet: its fields, channel and
    // port, and its captions.
    void buildEveryOutputPart();
    // Called after a page's fields, channel and port have been set up.
    void setOnOutputPartBuilt(std::function<void()> callback)
    {
        m_onOutputPartBuilt = std::move(callback);
    }

protected:
    Ui_modlineFormBase()
        : Ui_modlineStrip()
    {}
    virtual ~Ui_modlineFormBase();
    Ui_modlineFormBase(const Ui_modlineFormBase &) = delete;
    Ui_modlineFormBase &operator=(const Ui_modlineFormBase &) = delete;

    // Sets up the strip on a form whose own Designer file is set up.
    void setupStrip(QWidget *form, int modlineIndex);
    void retranslateStrip(QWidget *form);
    // Polishes the built form, then sets what makes a combo box build its
    // drop-down list.
    void finishForm(QWidget *form);
    // The row's widgets in tab order, from the enable switch to the
    // destination; each form goes on from there in its own order.
    QList<QWidget *> stripTabOrder() const;
    // The form's whole tab order, null for a part not set up yet.
    virtual QList<QWidget *> tabOrder() const = 0;
    // The tab order over the widgets set up so far.
    void applyTabOrder() const;

private:
    static constexpr int kOutputPageCount = 8;
    // The stack index of each output part's page, in the parts' order:
    // Note Set to Pitch Bend, then Aftertouch and Poly Aftertouch.
    static constexpr int kOutputPages[kOutputPageCount] = {1, 2, 3, 4, 5, 6, 9, 10};

    // Sets up the page at a stack index, fields and captions, then its
    // channel and port, if it has any and they are not set up yet.
    void buildOutputPart(int pageIndex);
    // The page's own fields and captions; false for a page without any.
    bool setupPageFields(int pageIndex);
    void setupOutput(int output);
    void setFonts();

    Ui_modlineOutputFields m_outputFields[kOutputPageCount] = {};
    std::function<void()> m_onOutputPartBuilt;
    Ui_modlineOutputCaptions m_outputCaptions[kOutputPageCount] = {};
    bool m_outputBuilt[kOutputPageCount] = {};
    bool m_pageBuilt[kPageCount] = {};
    Ui_modlineNoteSetPage m_noteSetPage = {};
    Ui_modlineNoteSetCaptions m_noteSetCaptions = {};
    Ui_modlineNoteLivePage m_noteLivePage = {};
    Ui_modlineNoteLiveCaptions m_noteLiveCaptions = {};
    Ui_modlineControlPage m_controlPage = {};
    Ui_modlineControlCaptions m_controlCaptions = {};
    Ui_modlineBankPage m_bankPage = {};
    Ui_modlineBankCaptions m_bankCaptions = {};
    Ui_modlineMmcPage m_mmcPage = {};
    Ui_modlineMmcCaptions m_mmcCaptions = {};
    Ui_modlineOscPage m_oscPage = {};
    Ui_modlineOscCaptions m_oscCaptions = {};
    Ui_modlinePolyPage m_polyPage = {};
    Ui_modlinePolyCaptions m_polyCaptions = {};
    QMetaObject::Connection m_pageShown[2];
};

// The form of one modline row of a key window: the shared strip, the LED
// columns and the display switch right of them.
class Ui_modlineForm : public Ui_modlineFormBase, public Ui_modlineFormDesign
{
public:
    static constexpr int kWidth = 1132;

    Ui_modlineForm()
        : Ui_modlineFormBase()
        , Ui_modlineFormDesign()
    {}

    // modlineIndex picks the numbered enable switch.
    void setupUi(QWidget *modlineForm, int modlineIndex = 0);
    void retranslateUi(QWidget *modlineForm);

    QRadioButton *displaySwitch() const override { return modlinedisplayenable; }
    QComboBox *ledGreenMenu() const override { return ledgreen; }
    QComboBox *ledRedMenu() const override { return ledred; }

protected:
    QList<QWidget *> tabOrder() const override;
};

// The form of one row of the nav pad's window: the shared strip with the
// display switch right after the pages, framed as a panel of its own.
class Ui_navModlineForm : public Ui_modlineFormBase, public Ui_navModlineFormDesign
{
public:
    static constexpr int kWidth = 967;

    Ui_navModlineForm()
        : Ui_modlineFormBase()
        , Ui_navModlineFormDesign()
    {}

    // modlineIndex picks the numbered enable switch.
    void setupUi(QWidget *navModlineForm, int modlineIndex = 0);
    void retranslateUi(QWidget *navModlineForm);

    QRadioButton *displaySwitch() const override { return modlinedisplayenable; }

protected:
    QList<QWidget *> tabOrder() const override;
};
