#pragma once

#include "device/midi/MidiTypes.h"
#include "hosted/ModlineChain.h"
#include "hosted/PresetSettingsReader.h"
#include "widgets/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVariantMap>

#include <optional>

// The widgets of one modline row's form and what a row editor does with
// them: which preset field each one stores, connecting and disconnecting
// them, showing what the row's model holds, the destination pages, the
// menus and what the row has chosen, which it writes into its model. Key rows and nav rows
// share it: both forms carry these widgets under the same object names
// (the nav form has no LED columns). The deliberate differences between
// the two are the Variant.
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

    // Finds the widgets on a form container by their object names. A value
    // page's fields, channel and port may be set up later
    // (adoptOutputParts); until then their members are null and the row's
    // model holds what they would show, as show() last handed it.
    ModlineWidgets(QWidget *formContainer, const Variant &variant);

    // Takes in the value pages' fields, channels and ports set up since:
    // finds and binds them and shows in them what show() last showed.
    // Connects nothing but the two velocity boxes to each other.
    void adoptOutputParts();

    QCheckBox *enable;
    QComboBox *initmode;
    QSpinBox *initvalue;
    QComboBox *source;
    QSpinBox *raw;
    QDoubleSpinBox *gain;
    QSpinBox *offset;
    QSpinBox *result;
    QComboBox *table;
    QSpinBox *min;
    QSpinBox *max;
    QSpinBox *slew;
    QSpinBox *delay;
    QSpinBox *outputvalue;
    QComboBox *destination;
    QStackedWidget *deviceViews;
    QStackedWidget *deviceViewLabels;
    // The value pages' widgets from here to polydevice are null until their
    // page is set up.
    QSpinBox *notenumber;
    QSpinBox *notevelocity;
    QSpinBox *notechannel;
    QComboBox *notedevice;
    QSpinBox *notelivevelocity;
    QSpinBox *notelivechannel;
    QComboBox *notelivedevice;
    QSpinBox *cc;
    QSpinBox *controlchannel;
    QComboBox *controldevice;
    QSpinBox *bankmsb;
    QSpinBox *bankchannel;
    QComboBox *bankdevice;
    QSpinBox *programchannel;
    QComboBox *programdevice;
    QSpinBox *bendchannel;
    QComboBox *benddevice;
    QSpinBox *mmcdeviceid;
    QComboBox *mmcfunction;
    QComboBox *mmcdevice;
    QLineEdit *oscroute;
    QSpinBox *aftertouchchannel;
    QComboBox *aftertouchdevice;
    QSpinBox *polynote;
    QSpinBox *polychannel;
    QComboBox *polydevice;
    QComboBox *ledgreen; // nullptr on a nav row
    QComboBox *ledred;   // nullptr on a nav row
    QRadioButton *modlinedisplayenable;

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
        QObject::connect(raw, &QSpinBox::valueChanged, receiver, resultPreview);
        QObject::connect(gain, &QDoubleSpinBox::valueChanged, receiver, resultPreview);
        QObject::connect(offset, &QSpinBox::valueChanged, receiver, resultPreview);
    }

    // Both stacks show the current destination's page; destinations past
    // "Poly Aftertouch" have none and show the empty page 0. No current
    // item changes nothing.
    void showDestinationPage() const;
    // Init mode, init value and delay serve hosted mode only.
    void setHostedWidgetsEnabled(bool hosted) const;

    // raw x gain + offset in double precision, cut toward zero, into result.
    void showResultPreview() const;
    void showPreviews(const ModlineChain &chain, bool entry, bool output) const;

    ModlineTransformValues transformValues() const;
    // What the widgets show, as the chain's settings value; a port menu
    // showing no item gives the text it stands for.
    ModlineSettings settings() const;
    // What the row has chosen, as its engine's row model keeps it: what the
    // widgets show, but a source, table, destination or port menu showing
    // no item gives the text it stands for until its items hold it.
    PresetSettingsReader::RowSettings chosenSettings() const;
    // Shows what a row model holds: the menus refilled with its menus (the
    // port menus only when it has a list), then every field set from the
    // chosen settings, a menu lacking its choice showing no item and
    // standing for it. Stores nothing if the caller has disconnected first.
    void show(const PresetSettingsReader::RowSettings &chosen,
              const PresetSettingsReader::RowMenus &menus);
    ModlineMessageFields messageFields(ModlineDestination destination) const;

private:
    // The value pages' own fields set up since, found, bound and showing
    // what show() last showed.
    void adoptPageFields();
    // Finds a page's widget set up since and binds it by the form's table.
    template <typename T> bool adopt(T *&member, const char *name);
    // The two velocity boxes mirror each other once both are set up.
    void mirrorVelocities();
    // A value page's number, or the one last shown while it is not set up;
    // the same for the velocity, which both note pages show.
    int numberOf(const QSpinBox *box, ModlineDestination destination) const;
    int velocity() const;
    // A menu shows its choice, or no item while its items lack it.
    void choose(QComboBox *menu, const QString &text);
    // Fills a port menu with the ports last shown, if any came.
    void fillPorts(QComboBox *menu) const;
    // A channel box's value, or the one last shown while it is not set up;
    // the same for a port menu's text.
    int channelOf(const QSpinBox *box, ModlineDestination destination) const;
    QString portOf(const QComboBox *menu, ModlineDestination destination) const;
    // The text a menu stands for: its current item's, or the one it keeps.
    QString chosenText(const QComboBox *menu) const;

    // The port menu of a destination that sends a message; nullptr for others.
    QComboBox *portMenuOf(ModlineDestination destination) const;

    QWidget *m_container;
    FieldBinder m_fields{EntryReader::presetEntryNoun()};
    // What show() showed last, and the port list it gave.
    PresetSettingsReader::RowSettings m_shown;
    std::optional<QStringList> m_shownPorts;
    // The text each menu stands for while none of its items shows it.
    QHash<const QComboBox *, QString> m_unshownText;
    bool m_velocitiesMirrored = false;
};
