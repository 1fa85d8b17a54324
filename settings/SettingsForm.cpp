/*
 * Builds the settings window in stages. First come the window and its empty page stack; then each
 * page's Designer contents are built once, on demand. The key rows, MIDI lines and OSC lines are
 * cloned from one-row parts, renamed for their index, shifted down by a fixed pitch and gathered
 * into tables. After each page is built, the per-row texts and the whole focus chain are applied
 * again over every built page.
 */
#include "settings/SettingsForm.h"

#include <QList>
#include <QPoint>

#include <algorithm>
#include <iterator>

namespace {

constexpr const char *lineLetters = "ABCDEFGH";

// The rows of the key grid and the MIDI lines are a fixed pitch apart; the
// OSC lines stand in two columns of four.
constexpr int kKeyRowPitch = 20;
constexpr int kMidiLinePitch = 21;
constexpr int kOscLinePitch = 20;
// OSC inputs 0 to 3 fill the left column and 4 to 7 the right one.
constexpr int kOscColumnLength = 4;

QString lowerLetter(int line)
{
    return QString(QLatin1Char(char('a' + line)));
}

QString upperLetter(int line)
{
    return QString(QLatin1Char(lineLetters[line]));
}

// A widget of a repeated part, named for its row and moved down to it.
template <typename W> W *placed(W *widget, const QString &name, int dy)
{
    widget->setObjectName(name);
    // The move is relative: every part is set up at the same base position, so row k ends k times
    // the pitch lower.
    widget->move(widget->pos() + QPoint(0, dy));
    return widget;
}

// The same, moved across to the OSC lines' right column.
template <typename W> W *placedRight(W *widget, const QString &name, int dy, int x)
{
    placed(widget, name, dy);
    // The x is absolute and replaces the Designer x, while the y from placed is kept.
    widget->move(x, widget->y());
    return widget;
}

} // namespace

const char *Ui_settingsForm::keyFieldName(KeyField field)
{
    // The indices follow the KeyField enum, so the two must change together.
    static const char *const names[KeyFieldCount] = {"xdead",  "ydead",    "xaccel",
                                                     "yaccel", "onthresh", "offthresh"};
    return names[field];
}

// On screen the columns pair each axis (X dead, X accel, Y dead, Y accel) rather than following
// the enum order.
const Ui_settingsForm::KeyField Ui_settingsForm::keyColumnOrder[KeyFieldCount] = {
    XDead, XAccel, YDead, YAccel, OnThresh, OffThresh};

const char *Ui_settingsForm::directionName(Direction direction)
{
    static const char *const names[DirectionCount] = {"north", "south", "east", "west"};
    return names[direction];
}

QRadioButton *Ui_settingsForm::tabButton(int page) const
{
    // Indices follow the Page enum; any other index gives nullptr.
    switch (page) {
    case 0:
        return settingsglobalbutton;
    case 1:
        return settingskeybutton;
    case 2:
        return settingsinputbutton;
    case 3:
        return settingspedalbutton;
    default:
        return nullptr;
    }
}

void Ui_settingsForm::setupUi(QWidget *settingsForm)
{
    setupWindow(settingsForm);
    // Each setupPage call reapplies texts and the tab chain, so this lays the chain once per page.
    for (int page = 0; page < PageCount; ++page)
        setupPage(Page(page));
}

void Ui_settingsForm::setupWindow(QWidget *settingsForm)
{
    Ui_settingsFormDesign::setupUi(settingsForm);
    // At this stage no page is built, so the chain holds only the four tab buttons.
    setTabOrder();
}

QWidget *Ui_settingsForm::pageWidget(Page page) const
{
    return settingsViews->widget(page);
}

void Ui_settingsForm::setupPage(Page page)
{
    // Repeated calls return at once; the flag is set before building so setTexts and setTabOrder
    // treat this page as built.
    if (m_pageBuilt[page])
        return;
    m_pageBuilt[page] = true;
    QWidget *const widget = pageWidget(page);
    switch (page) {
    case GlobalPage:
        Ui_settingsGlobalPage::setupUi(widget);
        break;
    case KeyPage: {
        Ui_settingsKeyPage::setupUi(widget);
        // The labels are listed in KeyField order, from XDead to OffThresh.
        QLabel *const heads[KeyFieldCount] = {label_13, label_14, label_16,
                                              label_15, label_17, label_18};
        std::copy(std::begin(heads), std::end(heads), std::begin(keyColumnHeads));
        navColumnHeads[North] = label_22;
        navColumnHeads[South] = label_20;
        navColumnHeads[East] = label_21;
        navColumnHeads[West] = label_25;
        navOnThresh[North] = nav_north_settings_onthresh;
        navOnThresh[South] = nav_south_settings_onthresh;
        navOnThresh[East] = nav_east_settings_onthresh;
        navOnThresh[West] = nav_west_settings_onthresh;
        navOffThresh[North] = nav_north_settings_offthresh;
        navOffThresh[South] = nav_south_settings_offthresh;
        navOffThresh[East] = nav_east_settings_offthresh;
        navOffThresh[West] = nav_west_settings_offthresh;
        setupKeyRows();
        break;
    }
    case InputPage:
        Ui_settingsInputPage::setupUi(widget);
        osc_ip[0] = osc_ip_1;
        osc_ip[1] = osc_ip_2;
        osc_ip[2] = osc_ip_3;
        osc_ip[3] = osc_ip_4;
        setupInputLines();
        break;
    case PedalPage:
        Ui_settingsPedalPage::setupUi(widget);
        break;
    case PageCount:
        // PageCount is not a page, so it skips texts and tab order.
        return;
    }
    setTexts();
    setTabOrder();
}

void Ui_settingsForm::setupKeyRows()
{
    for (int key = 0; key < trevasko::kKeyCount; ++key) {
        Ui_settingsKeyRow &part = m_keyRows[key];
        // Each key's part is created in keys_frame at the shared base position and then shifted.
        part.setupUi(keys_frame);
        const int dy = kKeyRowPitch * key;
        // For example, key 4 becomes "label_7", moved down 80 px.
        keyRowLabels[key] = placed(part.label, QStringLiteral("label_%1").arg(3 + key), dy);
        QSpinBox *const fields[KeyFieldCount] = {part.xdead,  part.ydead,    part.xaccel,
                                                 part.yaccel, part.onthresh, part.offthresh};
        for (int field = 0; field < KeyFieldCount; ++field) {
            // For example, key 0 with OnThresh gives "key1_settings_onthresh".
            const QString name = QStringLiteral("key%1_settings_%2")
                                     .arg(key + 1)
                                     .arg(QLatin1String(keyFieldName(KeyField(field))));
            keySettings[key][field] = placed(fields[field], name, dy);
        }
    }
}

void Ui_settingsForm::setupInputLines()
{
    for (int line = 0; line < trevasko::kInputLineCount; ++line) {
        Ui_settingsMidiLine &part = m_midiLines[line];
        part.setupUi(midiinputframe);
        const int dy = kMidiLinePitch * line;
        const QString prefix = QStringLiteral("midi%1_settings_").arg(lowerLetter(line));
        MidiRow &row = midiRows[line];
        row.letter = placed(part.letter, QStringLiteral("midi%1_label").arg(lowerLetter(line)), dy);
        row.enable = placed(part.enable, prefix + QLatin1String("enable"), dy);
        row.device = placed(part.device, prefix + QLatin1String("device"), dy);
        row.channel = placed(part.channel, prefix + QLatin1String("channel"), dy);
        row.messagetype = placed(part.messagetype, prefix + QLatin1String("messagetype"), dy);
        row.number = placed(part.number, prefix + QLatin1String("number"), dy);
        row.inputvalue = placed(part.inputvalue, prefix + QLatin1String("inputvalue"), dy);
    }

    // The right column's x of the letter, the enable box, the route and the
    // value.
    const int right[4] = {153, 166, 182, 257};
    for (int input = 0; input < trevasko::kOscInputCount; ++input) {
        Ui_settingsOscLine &part = m_oscLines[input];
        part.setupUi(oscinputframe);
        // The modulo restarts the right column at the top: input 6 gets dy 40.
        const int dy = kOscLinePitch * (input % kOscColumnLength);
        const QString prefix = QStringLiteral("osc%1_input_").arg(lowerLetter(input));
        const QString letterName = QStringLiteral("osc%1_label").arg(lowerLetter(input));
        OscRow &row = oscRows[input];
        // The left column keeps the part's Designer x.
        if (input < kOscColumnLength) {
            row.letter = placed(part.letter, letterName, dy);
            row.enable = placed(part.enable, prefix + QLatin1String("enable"), dy);
            row.route = placed(part.route, prefix + QLatin1String("route"), dy);
            row.value = placed(part.value, prefix + QLatin1String("value"), dy);
        } else {
            row.letter = placedRight(part.letter, letterName, dy, right[0]);
            row.enable = placedRight(part.enable, prefix + QLatin1String("enable"), dy, right[1]);
            row.route = placedRight(part.route, prefix + QLatin1String("route"), dy, right[2]);
            row.value = placedRight(part.value, prefix + QLatin1String("value"), dy, right[3]);
        }
    }
}

// The texts that differ from row to row, on the pages built.
void Ui_settingsForm::setTexts()
{
    if (m_pageBuilt[KeyPage]) {
        for (int key = 0; key < trevasko::kKeyCount; ++key)
            keyRowLabels[key]->setText(QString::number((key + 1) % 10));
    }
    if (m_pageBuilt[InputPage]) {
        for (int line = 0; line < trevasko::kInputLineCount; ++line)
            midiRows[line].letter->setText(upperLetter(line));
        for (int input = 0; input < trevasko::kOscInputCount; ++input)
            oscRows[input].letter->setText(upperLetter(input));
    }
}

// The whole chain of the built pages is laid again after each page: the
// page's fields then stand between the pages before and after it.
void Ui_settingsForm::setTabOrder()
{
    // The tab buttons always lead the chain, before any page's fields.
    QList<QWidget *> order{settingsglobalbutton, settingskeybutton, settingsinputbutton,
                           settingspedalbutton};
    if (m_pageBuilt[GlobalPage])
        order << backlighting_enable << scenechange_enable << sensorresponse_checkbox
              << keylockoutmode << adjacentkeymode << multiplekeymode << global_gain_slider
              << global_gain_resetbutton;
    if (m_pageBuilt[KeyPage]) {
        for (int key = 0; key < trevasko::kKeyCount; ++key) {
            // Fields follow the screen columns row by row, not the KeyField order.
            for (KeyField field : keyColumnOrder)
                order.append(keySettings[key][field]);
        }
        for (QSpinBox *box : navOnThresh)
            order.append(box);
        for (QSpinBox *box : navOffThresh)
            order.append(box);
        order.append(nav_settings_yaccel);
    }
    if (m_pageBuilt[InputPage]) {
        for (const MidiRow &row : midiRows)
            order << row.enable << row.device << row.channel << row.messagetype << row.number
                  << row.inputvalue;
        for (const OscRow &row : oscRows)
            order << row.enable << row.route << row.value;
        for (QSpinBox *box : osc_ip)
            order.append(box);
        order << osc_out_port << osc_in_port;
    }
    if (m_pageBuilt[PedalPage])
        order << startcalibration_button << pedalsmoothing << resetcalibration_button;
    // Linking each consecutive pair builds one chain from the first widget to the last.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void Ui_settingsForm::retranslateUi(QWidget *settingsForm)
{
    // Every built page and each cloned row part is retranslated. setTexts then sets the per-row
    // texts again.
    Ui_settingsFormDesign::retranslateUi(settingsForm);
    if (m_pageBuilt[GlobalPage])
        Ui_settingsGlobalPage::retranslateUi(pageWidget(GlobalPage));
    if (m_pageBuilt[KeyPage]) {
        Ui_settingsKeyPage::retranslateUi(pageWidget(KeyPage));
        for (Ui_settingsKeyRow &part : m_keyRows)
            part.retranslateUi(settingsForm);
    }
    if (m_pageBuilt[InputPage]) {
        Ui_settingsInputPage::retranslateUi(pageWidget(InputPage));
        for (Ui_settingsMidiLine &part : m_midiLines)
            part.retranslateUi(settingsForm);
        for (Ui_settingsOscLine &part : m_oscLines)
            part.retranslateUi(settingsForm);
    }
    if (m_pageBuilt[PedalPage])
        Ui_settingsPedalPage::retranslateUi(pageWidget(PedalPage));
    setTexts();
}
