#pragma once

#include "editor/ModlineForm.h"
#include "hosted/ModlineChain.h"
#include "hosted/PresetSettingsReader.h"
#include "widgets/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVariant>

// What a row editor does with the widgets of one modline row's form: which
// preset field each one stores, connecting and disconnecting them, showing
// what the row's model holds, the destination pages and the previews. Key
// rows and nav rows share it: both forms carry these widgets under the same
// object names (the nav form has no LED columns). The deliberate
// differences between the two are the Variant.
//
// The widgets are the form's own members (Ui_modlineFormBase and the
// form's displaySwitch and LED menus); which field a widget stores, and how
// its value is read and written, is the field binder's table.
//
// A row editor (ModlineRow, under Modline and NavModline) is made of the
// shared pieces: a ModlineRowModel over its ModlineChain (key or nav
// Options), a ModlineWidgets over its form (key or nav Variant) and a
// ModlinePreview for the boxes. Which fields a recall reads in which mode
// is the model's (a key row's init mode, init value and delay in hosted
// mode only).
class ModlineWidgets final
{
public:
    struct Variant
    {
        // Connected (and so stored) only in hosted mode. A key row leaves
        // its delay out in standalone mode too; a nav row connects its delay
        // in both modes.
        QSet<QString> hostedOnlyConnections;

        static Variant keyRow();
        static Variant navRow();
    };

    // Binds the form's widgets set up so far; formContainer is the widget
    // the form is set up on. A value page's fields, channel and port may be
    // set up later (adoptOutputParts); until then their members are null
    // and the row's model holds what they would show.
    ModlineWidgets(Ui_modlineFormBase &form, QWidget *formContainer, const Variant &variant);

    const Ui_modlineFormBase &form() const { return m_form; }
    QCheckBox *enable() const { return m_form.enable; }
    QRadioButton *displaySwitch() const { return m_form.displaySwitch(); }

    // Takes in the value pages' fields, channels and ports set up since:
    // binds them and shows in them what the model holds (its chosen
    // settings, its port list). Connects nothing but the two velocity boxes
    // to each other.
    void adoptOutputParts(const PresetSettingsReader::RowSettings &chosen,
                          const PresetSettingsReader::RowMenus &menus);

    // The eight channel boxes and the nine port menus, in the order a recall
    // sets them (the MMC port last, after the MMC function); null for a page
    // whose fields, channel and port are not set up yet.
    QList<QSpinBox *> channelBoxes() const;
    QList<QComboBox *> portMenus() const;

    // The widgets whose edits are stored, as the walk finds them.
    QList<QWidget *> storingWidgets() const;
    // The preset field a widget stores ("note", "channel", "device",
    // "displaylinked", ...), or the empty text for any other object.
    QString fieldOf(const QObject *widget) const;
    // The value an edit of a storing widget stores; invalid for any other.
    QVariant valueOf(const QObject *widget) const;
    // The other widgets that store the same field as an edited one (the
    // eight channel boxes, the nine port menus, the two note boxes) show its
    // value, silently, as a recall of the stored entry would.
    void showSharedField(const QObject *edited) const;

    // Connects every storing widget's change signal to slot, once however
    // often it is called; the hosted-only ones only when hosted is true.
    template <typename Receiver, typename Slot>
    void connectEdits(Receiver *receiver, Slot slot, bool hosted) const
    {
        m_fields.connectEdits(receiver, slot, hosted);
    }
    // Undoes connectEdits for every storing widget, whatever the mode, so a
    // mode switch between a connect and a disconnect leaves nothing behind.
    template <typename Receiver, typename Slot>
    void disconnectEdits(Receiver *receiver, Slot slot) const
    {
        m_fields.disconnectEdits(receiver, slot);
    }
    // The connections that stay for the row's life: raw, gain and offset
    // drive the result preview. Call once. (The two velocity boxes mirror
    // each other from the time both are set up.)
    template <typename Receiver, typename Slot>
    void connectLifetime(Receiver *receiver, Slot resultPreview) const
    {
        QObject::connect(m_form.raw, &QSpinBox::valueChanged, receiver, resultPreview);
        QObject::connect(m_form.gain, &QDoubleSpinBox::valueChanged, receiver, resultPreview);
        QObject::connect(m_form.offset, &QSpinBox::valueChanged, receiver, resultPreview);
    }
    // Whether an object is one of the boxes the result preview reads.
    bool isPreviewInput(const QObject *object) const;

    // Both stacks show the current destination's page; destinations past
    // "Poly Aftertouch" have none and show the empty page 0. No current
    // item changes nothing.
    void showDestinationPage() const;
    // Init mode, init value and delay serve hosted mode only.
    void setHostedWidgetsEnabled(bool hosted) const;

    // raw x gain + offset in double precision, cut toward zero, into result.
    void showResultPreview() const;
    // The chain's published values (the entry's, the output's).
    void showPreviews(const ModlinePreviewValues &values, bool entry, bool output) const;
    void showOutputValue(int value) const;

    // Shows what a row model holds: the menus refilled with its menus (the
    // port menus only when it has a list), then every field set from the
    // chosen settings, a menu lacking its choice showing no item. Stores
    // nothing if the caller has disconnected first.
    void show(const PresetSettingsReader::RowSettings &chosen,
              const PresetSettingsReader::RowMenus &menus) const;

private:
    // The two velocity boxes mirror each other once both are set up.
    void mirrorVelocities();
    // Every field set from the chosen settings; with only, just those
    // widgets.
    void showFields(const PresetSettingsReader::RowSettings &chosen,
                    const QSet<const QWidget *> *only) const;

    Ui_modlineFormBase &m_form;
    FieldBinder m_fields{EntryReader::presetEntryNoun()};
    bool m_velocitiesMirrored = false;
};
