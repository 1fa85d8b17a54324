/*
 * Turns one modline row's form into bound preset fields and shows a row model's settings in them.
 * The constructor builds a binding rule from each kFields pair and binds the widgets the form has
 * so far; adoptOutputParts binds value-page widgets set up later and fills only those. show
 * refills the menus, then showFields recalls every value quietly, and showSharedField copies an
 * edit to the other widgets of the same field. The velocity boxes are linked once, whenever both
 * exist, and the previews are written straight into their boxes.
 */
#include "editor/ModlineWidgets.h"

#include <QSignalBlocker>

#include <cmath>

namespace {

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

// Each name here must match a first entry in kFields, since the constructor looks names up there;
// a key row's init mode, init value and delay are stored only in hosted mode.
ModlineWidgets::Variant ModlineWidgets::Variant::keyRow()
{
    return {{QStringLiteral("initmode"), QStringLiteral("initvalue"), QStringLiteral("delay")}};
}

// The delay is missing here, so a nav row's delay stays connected in standalone mode too.
ModlineWidgets::Variant ModlineWidgets::Variant::navRow()
{
    return {{QStringLiteral("initmode"), QStringLiteral("initvalue")}};
}

ModlineWidgets::ModlineWidgets(Ui_modlineFormBase &form,
                               QWidget *formContainer,
                               const Variant &variant)
    : m_form(form)
{
    // The previews (raw, result, outputvalue), the read-only live note and
    // the live velocity (which mirrors the stored one) have no field. The
    // binder keeps the table for the pages' widgets set up later.
    QList<FieldBinder::Rule> table;
    for (const auto &[name, field] : kFields) {
        // The first of the pair names the widget, the second the preset field it stores; several
        // widgets can name one field, such as the eight channel boxes naming "channel".
        table.append(FieldBinder::Rule{
            .name = name,
            .field = field,
            .hostedOnly = variant.hostedOnlyConnections.contains(QLatin1String(name))});
    }
    table.append(FieldBinder::Rule{.isField = false});
    m_fields.bindForm(formContainer, table);
    // Links the boxes now if both already exist; otherwise adoptOutputParts calls this again once
    // the page arrives.
    mirrorVelocities();
}

void ModlineWidgets::mirrorVelocities()
{
    QSpinBox *stored = m_form.notevelocity;
    QSpinBox *live = m_form.notelivevelocity;
    // The flag keeps the two-way link from being made twice. QSpinBox::setValue emits nothing for
    // an unchanged value, so an edit crosses to the twin once and stops there.
    if (m_velocitiesMirrored || !stored || !live)
        return;
    m_velocitiesMirrored = true;
    QObject::connect(stored, &QSpinBox::valueChanged, live, &QSpinBox::setValue);
    QObject::connect(live, &QSpinBox::valueChanged, stored, &QSpinBox::setValue);
}

void ModlineWidgets::adoptOutputParts(const PresetSettingsReader::RowSettings &chosen,
                                      const PresetSettingsReader::RowMenus &menus)
{
    const Ui_modlineFormBase &f = m_form;
    // In the order the form's own walk would have bound them: the pages'
    // fields, then each page's channel and port. The form's table decides,
    // as for the widgets built with the form: the live velocity, a mirror of
    // the stored one, stores nothing itself.
    const QList<QWidget *> pageWidgets{
        f.notenumber,      f.notevelocity,   f.notelivevelocity, f.cc,
        f.bankmsb,         f.mmcdeviceid,    f.mmcfunction,      f.mmcdevice,
        f.oscroute,        f.polynote,       f.notechannel,      f.notedevice,
        f.notelivechannel, f.notelivedevice, f.controlchannel,   f.controldevice,
        f.bankchannel,     f.bankdevice,     f.programchannel,   f.programdevice,
        f.bendchannel,     f.benddevice,     f.aftertouchchannel, f.aftertouchdevice,
        f.polychannel,     f.polydevice};
    QSet<const QWidget *> adopted;
    for (QWidget *widget : pageWidgets) {
        // Null members belong to pages still not set up and are skipped; only a widget that
        // bindLate accepts counts as adopted.
        if (widget && m_fields.bindLate(widget))
            adopted.insert(widget);
    }
    // The live velocity binds as no field, so is shown with its twin.
    if (f.notelivevelocity && !m_velocitiesMirrored)
        adopted.insert(f.notelivevelocity);
    // With nothing new, no menu is refilled and no shown value is overwritten.
    if (adopted.isEmpty())
        return;
    if (menus.ports) {
        for (QComboBox *port : portMenus()) {
            // Only newly adopted port menus are refilled, so a menu already on screen keeps its
            // items and current choice.
            if (adopted.contains(port)) {
                port->clear();
                port->addItems(*menus.ports);
            }
        }
    }
    // Values go in before the velocity link is made, so the stored and live velocities are each
    // set from their own settings without one overwriting the other.
    showFields(chosen, &adopted);
    mirrorVelocities();
}

QList<QWidget *> ModlineWidgets::storingWidgets() const
{
    QList<QWidget *> widgets;
    // The order is the binder's own, which follows its walk of the form.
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

void ModlineWidgets::showSharedField(const QObject *edited) const
{
    const FieldBinder::Field *field = m_fields.fieldOf(edited);
    // A preview box or other unbound object stores no field, so nothing is copied.
    if (!field)
        return;
    const QVariant value = m_fields.valueOf(*field);
    for (const FieldBinder::Field &other : m_fields.fields()) {
        // Skips the edited widget itself; editing notechannel, for example, updates the other
        // seven channel boxes and leaves every port menu alone.
        if (other.widget == field->widget || other.name != field->name)
            continue;
        // Silently: the edit is stored once, from the widget edited.
        const QSignalBlocker quiet(other.widget);
        // Each widget's own scale applies, so a scaled widget shows the value in its units.
        FieldValues::recall(other.widget, EntryReader::quiet(value), other.scale);
    }
}

QList<QSpinBox *> ModlineWidgets::channelBoxes() const
{
    const Ui_modlineFormBase &f = m_form;
    return {f.notechannel,    f.notelivechannel, f.controlchannel,    f.bankchannel,
            f.programchannel, f.bendchannel,     f.aftertouchchannel, f.polychannel};
}

QList<QComboBox *> ModlineWidgets::portMenus() const
{
    const Ui_modlineFormBase &f = m_form;
    return {f.notedevice, f.notelivedevice,   f.controldevice, f.bankdevice, f.programdevice,
            f.benddevice, f.aftertouchdevice, f.polydevice,    f.mmcdevice};
}

bool ModlineWidgets::isPreviewInput(const QObject *object) const
{
    return object == m_form.raw || object == m_form.gain || object == m_form.offset;
}

void ModlineWidgets::showDestinationPage() const
{
    const int index = m_form.destination->currentIndex();
    // A menu with no current item reports -1.
    if (index < 0)
        return;
    // Example: index 4 shows page 4 in both stacks, while index 11 shows the empty page 0.
    const int page = index > kLastPage ? 0 : index;
    m_form.deviceViews->setCurrentIndex(page);
    m_form.deviceViewLabels->setCurrentIndex(page);
}

void ModlineWidgets::setHostedWidgetsEnabled(bool hosted) const
{
    m_form.initmode->setEnabled(hosted);
    m_form.initvalue->setEnabled(hosted);
    m_form.delay->setEnabled(hosted);
}

void ModlineWidgets::showResultPreview() const
{
    // Example: raw 10, gain 1.5, offset -20 gives -5.0 and so -5; raw -3, gain 0.5, offset 0 gives
    // -1.5, which truncates to -1, not -2.
    const double preview = m_form.raw->value() * m_form.gain->value() + m_form.offset->value();
    m_form.result->setValue(int(std::trunc(preview)));
}

void ModlineWidgets::showPreviews(const ModlinePreviewValues &values, bool entry, bool output) const
{
    if (entry) {
        // Setting raw runs the result preview; the chain's own result, in
        // single precision, then takes its place.
        m_form.raw->setValue(values.raw.load(std::memory_order_relaxed));
        // Must follow the raw value, because setting raw fires the preview connected in
        // connectLifetime, which would otherwise leave the double-precision result in the box.
        m_form.result->setValue(values.result.load(std::memory_order_relaxed));
    }
    if (output)
        showOutputValue(values.output.load(std::memory_order_relaxed));
}

void ModlineWidgets::showOutputValue(int value) const
{
    m_form.outputvalue->setValue(value);
}

void ModlineWidgets::show(const PresetSettingsReader::RowSettings &chosen,
                          const PresetSettingsReader::RowMenus &menus) const
{
    // Clearing first drops any items from an earlier model; the menus are filled before showFields
    // so each recall can find its choice among the new items.
    const auto fill = [](QComboBox *menu, const QStringList &items) {
        menu->clear();
        menu->addItems(items);
    };
    fill(m_form.source, menus.sources);
    fill(m_form.table, menus.tables);
    fill(m_form.destination, menus.destinations);
    if (menus.ports) {
        for (QComboBox *port : portMenus()) {
            // A null menu belongs to a page not set up yet; adoptOutputParts fills it later.
            if (port)
                fill(port, *menus.ports);
        }
    }
    showFields(chosen, nullptr);
    // Runs after the fields, since it reads the destination menu's index that showFields has just
    // set.
    showDestinationPage();
}

void ModlineWidgets::showFields(const PresetSettingsReader::RowSettings &chosen,
                                const QSet<const QWidget *> *only) const
{
    // Each value as a recall puts it into its box, quietly: the model has
    // read and reported its entries already. A page's field, channel or
    // port not set up yet shows the model's when it is.
    const auto put = [only](QWidget *widget, const QVariant &value) {
        // A null only means every widget; with a set, widgets outside it keep what they show.
        if (widget && (!only || only->contains(widget)))
            FieldValues::recall(widget, EntryReader::quiet(value));
    };
    const Ui_modlineFormBase &f = m_form;
    const ModlineSettings &s = chosen.settings;
    const ModlineTransformValues &t = s.transform;
    put(f.enable, t.enabled);
    put(f.initvalue, s.initValue);
    put(f.initmode, s.initMode);
    put(f.delay, t.delay);
    put(f.source, t.source);
    // Converted so the recalled value is a double rather than the setting's own type.
    put(f.gain, double(t.gain));
    put(f.offset, t.offset);
    put(f.table, t.table);
    put(f.min, t.min);
    put(f.max, t.max);
    put(f.slew, t.slew);
    put(f.destination, t.destination);
    put(f.ledGreenMenu(), chosen.ledGreen);
    put(f.ledRedMenu(), chosen.ledRed);
    using D = ModlineDestination;
    // Each page reads the fields of its own destination, so the channel boxes can show different
    // channels even though they share one preset field.
    const ModlineMessageFields note = s.messageFields(D::NoteSet);
    put(f.notenumber, note.number);
    put(f.notevelocity, note.velocity);
    put(f.notechannel, note.channel);
    const ModlineMessageFields live = s.messageFields(D::NoteLive);
    put(f.notelivevelocity, live.velocity);
    put(f.notelivechannel, live.channel);
    const ModlineMessageFields control = s.messageFields(D::CC);
    put(f.cc, control.number);
    put(f.controlchannel, control.channel);
    const ModlineMessageFields bank = s.messageFields(D::Bank);
    put(f.bankmsb, bank.number);
    put(f.bankchannel, bank.channel);
    put(f.programchannel, s.messageFields(D::Program).channel);
    put(f.bendchannel, s.messageFields(D::PitchBend).channel);
    const ModlineMessageFields mmc = s.messageFields(D::MMC);
    put(f.mmcdeviceid, mmc.number);
    put(f.mmcfunction, mmc.mmcFunction);
    put(f.aftertouchchannel, s.messageFields(D::Aftertouch).channel);
    const ModlineMessageFields poly = s.messageFields(D::PolyAftertouch);
    put(f.polynote, poly.number);
    put(f.polychannel, poly.channel);
    const QList<QComboBox *> ports = portMenus();
    // This array runs parallel to portMenus, both nine long: entry i belongs to menu i, so the
    // last, MMC, pairs with mmcdevice.
    const D portDestinations[]{D::NoteSet, D::NoteLive,   D::CC,         D::Bank,
                               D::Program, D::PitchBend, D::Aftertouch, D::PolyAftertouch,
                               D::MMC};
    for (int i = 0; i < ports.size(); ++i)
        put(ports.at(i), s.messageFields(portDestinations[i]).port);
    put(f.oscroute, chosen.oscRoute);
    put(f.displaySwitch(), s.displayLinked);
}
