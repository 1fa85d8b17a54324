#pragma once

#include "core/ThreadSanitizer.h"
#include "hosted/ModlineChain.h"
#include "hosted/PresetSettingsReader.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// One modline row's settings as its view shows them, kept in the engine so
// the row works alike whether its view exists or not: what the last recall
// or edit chose in every field, the mode and the menus the window fills.
// A choice stays chosen while a menu lacks it; what reaches the chain is
// the choice read against the menus, so a source, table, destination or
// port the menu does not hold reads as the empty text, as the menu shows
// no item for it (PresetSettingsReader::shownSettings).
//
// Recalls, mode switches and menu refills come from the window's wiring
// through the row's owner engine. A row's view shows what the model holds
// when it is built and whenever the model says it changed
// (signalShownChanged, signalModeChanged), and hands each edit here as one
// field (takeEdit) once its front has stored it into the preset
// (ModlineRowFront::signalStoreValue): the model takes in the value stored,
// so the preset entry and the chain come from the one value.
class EditGate;

class ModlineRowModel : public QObject
{
    Q_OBJECT
public:
    using RowSettings = PresetSettingsReader::RowSettings;
    using RowMenus = PresetSettingsReader::RowMenus;
    // Where a key row's LED modes go; a nav row has none.
    using LedSink = std::function<void(int modlineIndex, const QString &green, const QString &red)>;

    // chain: outlives the model. entryPrefix: "key3_modline2_",
    // "nav_modline2_". initAndDelayHostedOnly: a key row recalls its init
    // mode, init value and delay in hosted mode only, a nav row always.
    // menus: the menus until the window fills others, each showing its
    // first item until a recall or an edit chooses; without port menus
    // every port is taken as it stands.
    ModlineRowModel(ModlineChain &chain,
                    const QString &entryPrefix,
                    bool initAndDelayHostedOnly,
                    const RowMenus &menus,
                    LedSink leds = {},
                    QObject *parent = nullptr);
    ~ModlineRowModel() override;

    // What the row's view shows, as the model publishes it for a view on
    // another thread (signalPublished): what the row chose, its menus and
    // whether it is hosted.
    struct Shown
    {
        RowSettings chosen;
        RowMenus menus;
        bool hosted = true;
        // Last: a view's front reads its copy after handOff.received().
        ThreadSanitizer::HandOff handOff;
    };
    // Why the model published: a recall or a menu refill (shown anew), the
    // mode, an edit taken in (the view shows it already), or a view asked
    // (publish()).
    enum class Change { Shown, Mode, Edit, Asked };
    Q_ENUM(Change)

    ModlineChain &chain() const { return m_chain; }
    int modlineIndex() const { return m_chain.modlineIndex(); }
    const QString &entryPrefix() const { return m_entryPrefix; }
    bool isHosted() const { return m_hosted; }
    // What the row chose, menus not applied.
    const RowSettings &chosen() const { return m_chosen; }
    // What the row's menus hold now.
    const RowMenus &menus() const { return m_menus; }
    // The chosen settings against the menus: what the chain holds.
    ModlineSettings shownSettings() const;

    // "hosted" or "standalone". Leaving hosted mode ends the chain's notes:
    // nothing would end them later.
    void setMode(const QString &mode);
    // The mode's menus and the port menus, refilled: every choice is kept
    // (a menu that held no items takes its first when nothing is chosen),
    // and the chain gets what the choices now give.
    void setMenus(const QStringList &sources,
                  const QStringList &destinations,
                  const QStringList &tables);
    void setPorts(const QStringList &ports);
    // A recall of the row's entries (PresetSettingsReader::chosenRow), in
    // order: the settings into the chain (refreshed in hosted mode), the
    // LED modes, then in hosted mode the init value fired.
    void recall(const QVariantMap &preset);
    // A view's edit of one field ("channel", "displaylinked", ...; the
    // names after the entry prefix) to the value its widget stores, already
    // stored as it is given by the view's front: taken in by the rule a
    // recall of that entry reads it by (PresetSettingsReader::takeRowEntry:
    // a field several destinations share, such as "channel" or "device",
    // for all of them; a number outside the field's range as its nearest
    // end; a value of another type as missing, with its "WARNING: " line)
    // and handed to the chain, then the LED modes. A field the row does not
    // hold changes nothing here; nor does any edit while the edit gate
    // given is closed (the preset it was stored into is not the one
    // playing): the row is then published again as it plays, for its view.
    void takeEdit(const QString &field, const QVariant &value);
    // The engine's edit gate (EditGate); none: every edit is taken in.
    void setEditGate(const EditGate *gate) { m_editGate = gate; }
    // A field's entry name: the row's entry prefix + field. The one rule
    // the front's store and the model's reading share.
    static QString entryName(const QString &entryPrefix, const QString &field)
    {
        return entryPrefix + field;
    }
    // Hands the chain what the model holds again, as an edit does.
    void refresh();
    // What the row shows now; publish() hands it to every view's front, as
    // one that has just been made asks.
    Shown shown() const { return {m_chosen, m_menus, m_hosted, {}}; }
    void publish(Change change = Change::Asked);
    void slotPublish() { publish(); }

signals:
    // A recall or a menu refill changed what the row shows.
    void signalShownChanged();
    // The mode changed (setMode).
    void signalModeChanged();
    // What the row shows, after every change of it, once: a recall, a
    // refill, the mode, an edit taken in (every edit, even one that changed
    // nothing). A view's front on another thread
    // takes it queued.
    void signalPublished(const ModlineRowModel::Shown &shown, ModlineRowModel::Change change);

private:
    void push();
    // Takes one edited field into m_chosen (takeRowEntry); false for a
    // field it does not hold.
    bool take(const QString &field, const QVariant &value);

    ModlineChain &m_chain;
    const EditGate *m_editGate = nullptr;
    const QString m_entryPrefix;
    const bool m_initAndDelayHostedOnly;
    const LedSink m_leds;
    RowSettings m_chosen;
    RowMenus m_menus;
    bool m_hosted = true;
    // Whether each refilled menu held items before its refill: a menu that
    // held none takes its first item as it is filled, unless a recall or an
    // edit chose. A fresh row's port menus take every port as it stands and
    // so count as filled.
    bool m_sourcesFilled;
    bool m_tablesFilled;
    bool m_destinationsFilled;
    bool m_portsFilled = true;
};
