#include "editor/ModlineWidgets.h"

#include <cmath>

namespace {

template <typename T> T *find(QWidget *container, const char *name, bool required = true)
{
    T *widget = container->findChild<T *>(QLatin1String(name));
    if (!widget && required)
        qFatal("modline form without a widget named %s", name);
    return widget;
}

// The preset field each storing widget writes, after "key%1_modline%2_" or
// "nav_modline%1_". Several widgets share one field: whichever was edited
// last decides it, and a recall sets them all.
const std::pair<const char *, const char *> kFields[] = {
    {"enable", "enable"},
    {"initmode", "initmode"},
    {"initvalue", "initvalue"},
    {"source", "source"},
    {"gain", "gain"},
    {"offset", "offset"},
    {"table", "table"},
    {"min", "min"},
    {"max", "max"},
    {"slew", "slew"},
    {"delay", "delay"},
    {"destination", "destination"},
    {"notenumber", "note"},
    {"notevelocity", "velocity"},
    {"cc", "cc"},
    {"bankmsb", "bankmsb"},
    {"polynote", "note"},
    {"notechannel", "channel"},
    {"notelivechannel", "channel"},
    {"controlchannel", "channel"},
    {"bankchannel", "channel"},
    {"programchannel", "channel"},
    {"bendchannel", "channel"},
    {"aftertouchchannel", "channel"},
    {"polychannel", "channel"},
    {"notedevice", "device"},
    {"notelivedevice", "device"},
    {"controldevice", "device"},
    {"bankdevice", "device"},
    {"programdevice", "device"},
    {"benddevice", "device"},
    {"aftertouchdevice", "device"},
    {"polydevice", "device"},
    {"mmcdeviceid", "mmcid"},
    {"mmcfunction", "mmcfunction"},
    {"mmcdevice", "device"},
    {"oscroute", "oscroute"},
    {"ledgreen", "ledgreen"},
    {"ledred", "ledred"},
    {"modlinedisplayenable", "displaylinked"},
};

// Pages past "Poly Aftertouch" ("Y Inc Set", "X Inc Set") have no widgets.
constexpr int kLastPage = 10;

} // namespace

ModlineWidgets::Variant ModlineWidgets::Variant::keyRow()
{
    return {{QStringLiteral("initmode"), QStringLiteral("initvalue"), QStringLiteral("delay")}};
}

ModlineWidgets::Variant ModlineWidgets::Variant::navRow()
{
    return {{QStringLiteral("initmode"), QStringLiteral("initvalue")}};
}

ModlineWidgets::ModlineWidgets(QWidget *c, const Variant &variant)
    : enable(find<QCheckBox>(c, "enable"))
    , initmode(find<QComboBox>(c, "initmode"))
    , initvalue(find<QSpinBox>(c, "initvalue"))
    , source(find<QComboBox>(c, "source"))
    , raw(find<QSpinBox>(c, "raw"))
    , gain(find<QDoubleSpinBox>(c, "gain"))
    , offset(find<QSpinBox>(c, "offset"))
    , result(find<QSpinBox>(c, "result"))
    , table(find<QComboBox>(c, "table"))
    , min(find<QSpinBox>(c, "min"))
    , max(find<QSpinBox>(c, "max"))
    , slew(find<QSpinBox>(c, "slew"))
    , delay(find<QSpinBox>(c, "delay"))
    , outputvalue(find<QSpinBox>(c, "outputvalue"))
    , destination(find<QComboBox>(c, "destination"))
    , deviceViews(find<QStackedWidget>(c, "deviceViews"))
    , deviceViewLabels(find<QStackedWidget>(c, "deviceViewLabels"))
    , notenumber(find<QSpinBox>(c, "notenumber", false))
    , notevelocity(find<QSpinBox>(c, "notevelocity", false))
    , notechannel(find<QSpinBox>(c, "notechannel", false))
    , notedevice(find<QComboBox>(c, "notedevice", false))
    , notelivevelocity(find<QSpinBox>(c, "notelivevelocity", false))
    , notelivechannel(find<QSpinBox>(c, "notelivechannel", false))
    , notelivedevice(find<QComboBox>(c, "notelivedevice", false))
    , cc(find<QSpinBox>(c, "cc", false))
    , controlchannel(find<QSpinBox>(c, "controlchannel", false))
    , controldevice(find<QComboBox>(c, "controldevice", false))
    , bankmsb(find<QSpinBox>(c, "bankmsb", false))
    , bankchannel(find<QSpinBox>(c, "bankchannel", false))
    , bankdevice(find<QComboBox>(c, "bankdevice", false))
    , programchannel(find<QSpinBox>(c, "programchannel", false))
    , programdevice(find<QComboBox>(c, "programdevice", false))
    , bendchannel(find<QSpinBox>(c, "bendchannel", false))
    , benddevice(find<QComboBox>(c, "benddevice", false))
    , mmcdeviceid(find<QSpinBox>(c, "mmcdeviceid", false))
    , mmcfunction(find<QComboBox>(c, "mmcfunction", false))
    , mmcdevice(find<QComboBox>(c, "mmcdevice", false))
    , oscroute(find<QLineEdit>(c, "oscroute", false))
    , aftertouchchannel(find<QSpinBox>(c, "aftertouchchannel", false))
    , aftertouchdevice(find<QComboBox>(c, "aftertouchdevice", false))
    , polynote(find<QSpinBox>(c, "polynote", false))
    , polychannel(find<QSpinBox>(c, "polychannel", false))
    , polydevice(find<QComboBox>(c, "polydevice", false))
    , ledgreen(find<QComboBox>(c, "ledgreen", false))
    , ledred(find<QComboBox>(c, "ledred", false))
    , modlinedisplayenable(find<QRadioButton>(c, "modlinedisplayenable"))
    , m_container(c)
{
    // The previews (raw, result, outputvalue), the read-only live note and
    // the live velocity (which mirrors the stored one) have no field. The
    // binder keeps the table for the pages' widgets set up later.
    QList<FieldBinder::Rule> table;
    for (const auto &[name, field] : kFields) {
        table.append(FieldBinder::Rule{
            .name = name,
            .field = field,
            .hostedOnly = variant.hostedOnlyConnections.contains(QLatin1String(name))});
    }
    table.append(FieldBinder::Rule{.isField = false});
    m_fields.bindForm(c, table);
    mirrorVelocities();
}

void ModlineWidgets::mirrorVelocities()
{
    if (m_velocitiesMirrored || !notevelocity || !notelivevelocity)
        return;
    m_velocitiesMirrored = true;
    QObject::connect(notevelocity, &QSpinBox::valueChanged, notelivevelocity, &QSpinBox::setValue);
    QObject::connect(notelivevelocity, &QSpinBox::valueChanged, notevelocity, &QSpinBox::setValue);
}

template <typename T> bool ModlineWidgets::adopt(T *&member, const char *name)
{
    if (member)
        return false;
    member = find<T>(m_container, name, false);
    if (!member)
        return false;
    // The form's table decides, as for the widgets built with the form: the
    // live velocity, a mirror of the stored one, stores nothing itself.
    m_fields.bindLate(member);
    return true;
}

void ModlineWidgets::adoptPageFields()
{
    using D = ModlineDestination;
    const ModlineSettings &s = m_shown.settings;
    const auto recall = [](QWidget *widget, const QVariant &value) {
        FieldValues::recall(widget, EntryReader::quiet(value));
    };
    if (adopt(notenumber, "notenumber"))
        recall(notenumber, s.messageFields(D::NoteSet).number);
    // A velocity box set up after its twin shows what the twin shows, as
    // the mirror would have made it.
    if (adopt(notevelocity, "notevelocity"))
        recall(notevelocity,
               notelivevelocity ? notelivevelocity->value() : s.messageFields(D::NoteSet).velocity);
    if (adopt(notelivevelocity, "notelivevelocity"))
        recall(notelivevelocity,
               notevelocity ? notevelocity->value() : s.messageFields(D::NoteLive).velocity);
    mirrorVelocities();
    if (adopt(cc, "cc"))
        recall(cc, s.messageFields(D::CC).number);
    if (adopt(bankmsb, "bankmsb"))
        recall(bankmsb, s.messageFields(D::Bank).number);
    const ModlineMessageFields mmc = s.messageFields(D::MMC);
    if (adopt(mmcdeviceid, "mmcdeviceid"))
        recall(mmcdeviceid, mmc.number);
    if (adopt(mmcfunction, "mmcfunction"))
        choose(mmcfunction, mmc.mmcFunction);
    if (adopt(mmcdevice, "mmcdevice")) {
        fillPorts(mmcdevice);
        choose(mmcdevice, mmc.port);
    }
    if (adopt(oscroute, "oscroute"))
        recall(oscroute, m_shown.oscRoute);
    if (adopt(polynote, "polynote"))
        recall(polynote, s.messageFields(D::PolyAftertouch).number);
}

void ModlineWidgets::adoptOutputParts()
{
    struct Part
    {
        QSpinBox *&channel;
        QComboBox *&port;
        const char *channelName;
        const char *portName;
        ModlineDestination destination;
    };
    using D = ModlineDestination;
    const Part parts[]{
        {notechannel, notedevice, "notechannel", "notedevice", D::NoteSet},
        {notelivechannel, notelivedevice, "notelivechannel", "notelivedevice", D::NoteLive},
        {controlchannel, controldevice, "controlchannel", "controldevice", D::CC},
        {bankchannel, bankdevice, "bankchannel", "bankdevice", D::Bank},
        {programchannel, programdevice, "programchannel", "programdevice", D::Program},
        {bendchannel, benddevice, "bendchannel", "benddevice", D::PitchBend},
        {aftertouchchannel, aftertouchdevice, "aftertouchchannel", "aftertouchdevice",
         D::Aftertouch},
        {polychannel, polydevice, "polychannel", "polydevice", D::PolyAftertouch},
    };
    adoptPageFields();
    for (const Part &part : parts) {
        if (part.channel)
            continue;
        // A part is taken only whole, so that one found later is bound then.
        auto *channel = find<QSpinBox>(m_container, part.channelName, false);
        auto *port = find<QComboBox>(m_container, part.portName, false);
        if (!channel || !port)
            continue;
        part.channel = channel;
        part.port = port;
        m_fields.bindLate(part.channel);
        m_fields.bindLate(part.port);
        const ModlineMessageFields shown = m_shown.settings.messageFields(part.destination);
        FieldValues::recall(part.channel, EntryReader::quiet(shown.channel));
        fillPorts(part.port);
        choose(part.port, shown.port);
    }
}

QList<QWidget *> ModlineWidgets::storingWidgets() const
{
    QList<QWidget *> widgets;
    for (const FieldBinder::Field &field : m_fields.fields())
        widgets.append(field.widget);
    return widgets;
}

QString ModlineWidgets::fieldOf(const QObject *widget) const
{
    return m_fields.nameOf(widget);
}

QVariant ModlineWidgets::valueOf(const QObject *widget) const
{
    return m_fields.valueOf(widget);
}

QList<QSpinBox *> ModlineWidgets::channelBoxes() const
{
    return {notechannel,    notelivechannel, controlchannel,    bankchannel,
            programchannel, bendchannel,     aftertouchchannel, polychannel};
}

QList<QComboBox *> ModlineWidgets::portMenus() const
{
    return {notedevice, notelivedevice,   controldevice, bankdevice, programdevice,
            benddevice, aftertouchdevice, polydevice,    mmcdevice};
}

void ModlineWidgets::showDestinationPage() const
{
    const int index = destination->currentIndex();
    if (index < 0)
        return;
    const int page = index > kLastPage ? 0 : index;
    deviceViews->setCurrentIndex(page);
    deviceViewLabels->setCurrentIndex(page);
}

void ModlineWidgets::setHostedWidgetsEnabled(bool hosted) const
{
    initmode->setEnabled(hosted);
    initvalue->setEnabled(hosted);
    delay->setEnabled(hosted);
}

void ModlineWidgets::showResultPreview() const
{
    const double preview = raw->value() * gain->value() + offset->value();
    result->setValue(int(std::trunc(preview)));
}

void ModlineWidgets::showPreviews(const ModlineChain &chain, bool entry, bool output) const
{
    if (entry) {
        // Setting raw runs the result preview; the chain's own result, in
        // single precision, then takes its place.
        raw->setValue(chain.lastRaw());
        result->setValue(chain.lastResult());
    }
    if (output)
        outputvalue->setValue(chain.outputValue());
}

ModlineTransformValues ModlineWidgets::transformValues() const
{
    ModlineTransformValues values;
    values.enabled = enable->isChecked();
    values.gain = float(gain->value());
    values.offset = offset->value();
    values.table = table->currentText();
    values.min = min->value();
    values.max = max->value();
    values.slew = slew->value();
    values.delay = delay->value();
    values.destination = destination->currentText();
    values.source = source->currentText();
    return values;
}

ModlineSettings ModlineWidgets::settings() const
{
    ModlineSettings settings;
    settings.transform = transformValues();
    settings.displayLinked = modlinedisplayenable->isChecked();
    settings.initMode = initmode->currentText();
    settings.initValue = initvalue->value();
    for (int d = int(ModlineDestination::NoteSet); d <= int(ModlineDestination::PolyAftertouch);
         ++d) {
        const auto destination = ModlineDestination(d);
        settings.setMessageFields(destination, messageFields(destination));
    }
    return settings;
}

ModlineMessageFields ModlineWidgets::messageFields(ModlineDestination d) const
{
    switch (d) {
    case ModlineDestination::NoteSet:
        return {portOf(notedevice, d),
                channelOf(notechannel, d),
                numberOf(notenumber, d),
                velocity(),
                {}};
    case ModlineDestination::NoteLive:
        // The live velocity mirrors the stored one, which an edit of either
        // has set by the time the row hears of it.
        return {portOf(notelivedevice, d), channelOf(notelivechannel, d), 0, velocity(), {}};
    case ModlineDestination::CC:
        return {portOf(controldevice, d), channelOf(controlchannel, d), numberOf(cc, d), 0, {}};
    case ModlineDestination::Bank:
        return {portOf(bankdevice, d), channelOf(bankchannel, d), numberOf(bankmsb, d), 0, {}};
    case ModlineDestination::Program:
        return {portOf(programdevice, d), channelOf(programchannel, d), 0, 0, {}};
    case ModlineDestination::PitchBend:
        return {portOf(benddevice, d), channelOf(bendchannel, d), 0, 0, {}};
    case ModlineDestination::MMC:
        return {portOf(mmcdevice, d), 0, numberOf(mmcdeviceid, d), 0,
                mmcfunction ? mmcfunction->currentText()
                            : m_shown.settings.messageFields(d).mmcFunction};
    case ModlineDestination::Aftertouch:
        return {portOf(aftertouchdevice, d), channelOf(aftertouchchannel, d), 0, 0, {}};
    case ModlineDestination::PolyAftertouch:
        return {portOf(polydevice, d), channelOf(polychannel, d), numberOf(polynote, d), 0, {}};
    default:
        return {};
    }
}

QString ModlineWidgets::portOf(const QComboBox *menu, ModlineDestination destination) const
{
    return menu ? chosenText(menu) : m_shown.settings.messageFields(destination).port;
}

int ModlineWidgets::numberOf(const QSpinBox *box, ModlineDestination destination) const
{
    return box ? box->value() : m_shown.settings.messageFields(destination).number;
}

int ModlineWidgets::velocity() const
{
    if (notevelocity)
        return notevelocity->value();
    if (notelivevelocity)
        return notelivevelocity->value();
    return m_shown.settings.messageFields(ModlineDestination::NoteSet).velocity;
}

int ModlineWidgets::channelOf(const QSpinBox *box, ModlineDestination destination) const
{
    return box ? box->value() : m_shown.settings.messageFields(destination).channel;
}

QString ModlineWidgets::chosenText(const QComboBox *menu) const
{
    return menu->currentIndex() >= 0 ? menu->currentText() : m_unshownText.value(menu);
}

void ModlineWidgets::fillPorts(QComboBox *menu) const
{
    if (!m_shownPorts)
        return;
    menu->clear();
    menu->addItems(*m_shownPorts);
}

void ModlineWidgets::choose(QComboBox *menu, const QString &text)
{
    const int index = menu->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    menu->setCurrentIndex(index);
    if (index < 0 && !text.isEmpty())
        m_unshownText.insert(menu, text);
    else
        m_unshownText.remove(menu);
}

PresetSettingsReader::RowSettings ModlineWidgets::chosenSettings() const
{
    PresetSettingsReader::RowSettings row;
    ModlineSettings &s = row.settings;
    s = settings();
    s.transform.source = chosenText(source);
    s.transform.table = chosenText(table);
    s.transform.destination = chosenText(destination);
    row.ledGreen = ledgreen ? ledgreen->currentText() : QString();
    row.ledRed = ledred ? ledred->currentText() : QString();
    row.oscRoute = oscroute ? oscroute->text() : m_shown.oscRoute;
    return row;
}

QComboBox *ModlineWidgets::portMenuOf(ModlineDestination d) const
{
    switch (d) {
    case ModlineDestination::NoteSet:
        return notedevice;
    case ModlineDestination::NoteLive:
        return notelivedevice;
    case ModlineDestination::CC:
        return controldevice;
    case ModlineDestination::Bank:
        return bankdevice;
    case ModlineDestination::Program:
        return programdevice;
    case ModlineDestination::PitchBend:
        return benddevice;
    case ModlineDestination::MMC:
        return mmcdevice;
    case ModlineDestination::Aftertouch:
        return aftertouchdevice;
    case ModlineDestination::PolyAftertouch:
        return polydevice;
    default:
        return nullptr;
    }
}

void ModlineWidgets::show(const PresetSettingsReader::RowSettings &chosen,
                          const PresetSettingsReader::RowMenus &menus)
{
    const auto fill = [](QComboBox *menu, const QStringList &items) {
        menu->clear();
        menu->addItems(items);
    };
    m_shown = chosen;
    if (menus.ports)
        m_shownPorts = *menus.ports;
    fill(source, menus.sources);
    fill(table, menus.tables);
    fill(destination, menus.destinations);
    if (menus.ports) {
        for (QComboBox *port : portMenus()) {
            if (port)
                fill(port, *menus.ports);
        }
    }
    // Each value as a recall puts it into its box, quietly: the model has
    // read and reported its entries already.
    // A page's field, channel or port not set up yet takes what was shown
    // when it is.
    const auto put = [](QWidget *widget, const QVariant &value) {
        if (widget)
            FieldValues::recall(widget, EntryReader::quiet(value));
    };
    const ModlineSettings &s = chosen.settings;
    const ModlineTransformValues &t = s.transform;
    put(enable, t.enabled);
    put(initvalue, s.initValue);
    choose(initmode, s.initMode);
    put(delay, t.delay);
    choose(source, t.source);
    put(gain, double(t.gain));
    put(offset, t.offset);
    choose(table, t.table);
    put(min, t.min);
    put(max, t.max);
    put(slew, t.slew);
    choose(destination, t.destination);
    if (ledgreen)
        choose(ledgreen, chosen.ledGreen);
    if (ledred)
        choose(ledred, chosen.ledRed);
    using D = ModlineDestination;
    const ModlineMessageFields note = s.messageFields(D::NoteSet);
    put(notenumber, note.number);
    put(notevelocity, note.velocity);
    put(notechannel, note.channel);
    const ModlineMessageFields live = s.messageFields(D::NoteLive);
    put(notelivevelocity, live.velocity);
    put(notelivechannel, live.channel);
    const ModlineMessageFields control = s.messageFields(D::CC);
    put(cc, control.number);
    put(controlchannel, control.channel);
    const ModlineMessageFields bank = s.messageFields(D::Bank);
    put(bankmsb, bank.number);
    put(bankchannel, bank.channel);
    put(programchannel, s.messageFields(D::Program).channel);
    put(bendchannel, s.messageFields(D::PitchBend).channel);
    const ModlineMessageFields mmc = s.messageFields(D::MMC);
    put(mmcdeviceid, mmc.number);
    if (mmcfunction)
        choose(mmcfunction, mmc.mmcFunction);
    put(aftertouchchannel, s.messageFields(D::Aftertouch).channel);
    const ModlineMessageFields poly = s.messageFields(D::PolyAftertouch);
    put(polynote, poly.number);
    put(polychannel, poly.channel);
    for (int d = int(D::NoteSet); d <= int(D::PolyAftertouch); ++d) {
        const auto dest = D(d);
        if (QComboBox *menu = portMenuOf(dest))
            choose(menu, s.messageFields(dest).port);
    }
    put(oscroute, chosen.oscRoute);
    put(modlinedisplayenable, s.displayLinked);
    showDestinationPage();
}
