#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "core/ThreadSanitizer.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/ModlineChain.h"
#include "hosted/ModlineRowModel.h"
#include "hosted/PresetRuntimeState.h"
#include "hosted/PresetSettingsReader.h"
#include "hosted/StateRecall.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <memory>
#include <optional>

// What a key's engine (KeyEngine) and the nav pad's (NavEngine) share, free
// of widgets: six modline chains, the display manager, the state store, the
// counter value kept per preset, and the runtime state saved under the
// preset left and restored for the preset entered at every hosted recall.
//
// The deliberate differences between the two are the Kind:
// - keyIndex: 0..9 for a key, -1 for the nav pad; it names the rows in
//   debug lines, and a key's display manager answers to its own index
//   while the nav pad's answers to index 0 (north and south presses).
// - rowOptions: the chains' Options (a key's rows feed their outputs back
//   to the key and have counter tables and increment destinations).
// - pieces: what the runtime state keeps (a key's previous key value and
//   LEDs; the nav pad keeps neither).
// - rowMenus: the hosted menus its rows start with; initAndDelayHostedOnly:
//   a key row recalls its init mode, init value and delay in hosted mode
//   only, a nav row always.
// What each keeps besides (a key's cooker, LEDs and counter limits; the nav
// pad's cooker and program counter) is the subclass's, which also says
// which of its own pieces go into the runtime state (snapshot, restore).
//
// The engine holds what its view shows: the mode, the header's values (the
// display settings and the counter limits) and, in its row models, the
// rows'. The view shows them when it is built and when the engine says
// they changed (signalModeChanged, signalRecalled; each row model for its
// row), and hands the header's edits here (takeHeaderEdit) once its front
// has stored them into the preset (ModlineOwnerFront::signalStoreValue).
class ModlineOwnerEngine : public QObject
{
    Q_OBJECT
public:
    // What the display shows for the key or pad, as its header sets it.
    struct DisplaySettings
    {
        QString mode;
        QString name;
        QString prefix;
    };

    // What the owner's view shows, as the engine publishes it for a view on
    // another thread (signalPublished). The nav pad's program change mode
    // is false for a key.
    struct Shown
    {
        bool hosted = true;
        bool recalled = false;
        DisplaySettings display;
        KeyCounterLimits counter;
        bool programChangeMode = false;
        int rowsEnabled = 2;
        // Last: a view's front reads its copy after handOff.received().
        ThreadSanitizer::HandOff handOff;
    };
    // Why the engine published: the mode, a recall taken in, a header edit
    // taken in (the view shows it already), or a view asked (publish()).
    enum class Change { Mode, Recall, HeaderEdit, Asked };
    Q_ENUM(Change)

    struct Kind
    {
        int keyIndex = -1;
        ModlineChain::Options rowOptions;
        PresetRuntimeState::Pieces pieces;
        PresetSettingsReader::RowMenus rowMenus;
        bool initAndDelayHostedOnly = true;

        static Kind key(int keyIndex)
        {
            return {keyIndex, ModlineChain::Options::keyRow(),
                    PresetRuntimeState::Pieces::key(keyIndex),
                    PresetSettingsReader::RowMenus::hostedKeyRow(), true};
        }
        static Kind nav()
        {
            return {-1, ModlineChain::Options::navRow(), PresetRuntimeState::Pieces::nav(),
                    PresetSettingsReader::RowMenus::hostedNavRow(), false};
        }
    };

    ~ModlineOwnerEngine() override;

    // 0..9, or -1 for the nav pad.
    int keyIndex() const { return m_kind.keyIndex; }
    ModlineChain &chain(int modlineIndex) const { return *m_chains.at(modlineIndex); }
    // Row m's settings as its view shows them.
    ModlineRowModel &rowModel(int modlineIndex) const { return *m_rowModels.at(modlineIndex); }
    const QList<ModlineChain *> &chains() const { return m_chainList; }
    AlphaNumManager &alphaNumManager() { return m_alphaNumManager; }
    StateRecall &stateRecall() { return m_stateRecall; }

    // What the header shows on the display, as last recalled or edited.
    const DisplaySettings &displaySettings() const { return m_displaySettings; }

    // The counter kept with the runtime state per preset.
    int counter() const { return m_counter; }
    // The name of the preset recalled last in hosted mode.
    QString currentPresetName() const { return m_runtimeState->currentPresetName(); }

    // Every row stops together: a trigger pulse still up falls first (its
    // end reaches the rows at once), then a value a row's slew and delay
    // hold leaves at once, or is dropped on a note or MMC row, and its notes
    // end (ModlineChain::stopRows).
    void endSoundingNotes();

    // "hosted" or "standalone" (engines start hosted): whether a recall
    // saves and restores the runtime state and fires the rows' inits. The
    // rows leaving hosted mode stop (endSoundingNotes).
    void setMode(const QString &mode);
    bool isHosted() const { return m_hosted; }
    QString mode() const;
    // Whether a preset has been recalled since the engine was made.
    bool hasRecalled() const { return m_recalled; }
    // The rows a window shows for what the engine recalled: the highest row
    // among 3 to 6 that is enabled, at least 2.
    int rowsEnabled() const;
    // The mode's menus and the port menus of every row (ModlineRowModel).
    void setRowMenus(const QStringList &sources,
                     const QStringList &destinations,
                     const QStringList &tables);
    void setRowPorts(const QStringList &ports);

    // The library's recall of a preset, whether a view exists or not: the
    // preset left (leaveForRecall), then the incoming one taken in
    // (takeRecall). The hosted engine takes the two steps for every key and
    // the nav pad in turn, so that all of them let the preset left go
    // before any plays the incoming one.
    void recallPreset(const QVariantMap &preset)
    {
        leaveForRecall(preset);
        takeRecall(preset);
    }
    // In hosted mode the runtime state left (leavePreset): the rows stop
    // for another preset, their values in flight leaving and their notes
    // ending, and the state is saved under the preset left.
    virtual void leaveForRecall(const QVariantMap &preset);
    // The owner's header, in hosted mode the runtime state entered, then
    // the rows (recallRows).
    virtual void takeRecall(const QVariantMap &preset) = 0;

    // A hosted recall, in two steps around the owner's settings: leaving
    // stops the rows for another preset (endSoundingNotes) and saves the
    // state under the preset left; entering puts the incoming preset's state back, the
    // rows' flags first, so the rows' own recall sees them.
    void leavePreset(const QString &incomingName);
    void enterPreset();
    // The rows' part of a recall, each row in order: its settings read from
    // the preset (PresetSettingsReader) and given to its chain (refreshed
    // in hosted mode), its LED modes on a key, then in hosted mode its init
    // value fired (ModlineRowModel::recall). It ends the recall:
    // signalRecalled follows.
    void recallRows(const QVariantMap &preset);

    // A view's edit of a header field ("name", "prefix", "displaymode",
    // "counter_min", "counter_max", "counter_wrap"; the nav pad's
    // "modlinemode" too) to the value its widget stores, already stored
    // into the preset by the view's front: taken in as a recall of the
    // entry would take it. A field the header does not hold changes
    // nothing here; nor does any edit while the edit gate is closed, the
    // header then published again as it plays (Change::Recall), for its
    // view.
    void takeHeaderEdit(const QString &field, const QVariant &value);
    // The engine's edit gate (EditGate), for the header and every row;
    // none: every edit is taken in.
    void setEditGate(const EditGate *gate);
    // The header field's entry name: "3_key_name", "nav_modlinemode". The
    // one rule the front's store and the engine's reading share.
    static QString headerEntryName(int keyIndex, const QString &field);

    // What the owner's view shows now (the rows' models publish their own);
    // publish() hands it to every view's front, as one that has just been
    // made asks.
    Shown shown() const;
    void publish(Change change = Change::Asked);
    void slotPublish() { publish(); }
    // The display manager takes the display settings the engine holds again.
    virtual void reapplyDisplaySettings() = 0;

signals:
    // The mode changed (setMode), after the rows' models took it.
    void signalModeChanged();
    // A recall has been taken in, header and rows.
    void signalRecalled();
    // What the owner's view shows, once per change of it: the mode, a
    // recall, a header edit taken in (every edit, even one that changed
    // nothing). A view's front on another thread takes
    // it queued.
    void signalPublished(const ModlineOwnerEngine::Shown &shown, ModlineOwnerEngine::Change change);

protected:
    ModlineOwnerEngine(const Kind &kind, const EngineServices &services, QObject *parent);

    // The owner's own pieces of its runtime state; the rows' flags are the
    // runtime state's.
    virtual RuntimeSnapshot snapshot() const = 0;
    virtual void restore(const RuntimeSnapshot &state) = 0;
    // Every trigger pulse of the owner's cooker still up ends now, as its
    // rows are about to stop.
    virtual void endPulses() = 0;
    // A key row's LED modes; the nav pad's rows have none.
    virtual void setLedModes(int, const QString &, const QString &) {}
    // Takes one edited header field in; false for a field the header does
    // not hold.
    virtual bool takeHeaderField(const QString &field, const QVariant &value) = 0;
    // The header as the engine holds it (its display settings and the given
    // counter limits) with one edited field taken in by the rule a recall
    // reads that field's entry by; nothing for a field the header does not
    // hold.
    std::optional<PresetSettingsReader::Header>
    editedHeader(const QString &field,
                 const QVariant &value,
                 const KeyCounterLimits &limits,
                 const PresetSettingsReader::HeaderRanges &ranges) const;
    // The owner's own part of what its view shows: its counter limits, the
    // nav pad's mode.
    virtual void addOwnShown(Shown &shown) const = 0;
    // The entries' prefix of row m: "key3_modline2_", "nav_modline2_".
    QString rowPrefix(int modlineIndex) const;

    int m_counter = 0;
    DisplaySettings m_displaySettings;

private:
    bool m_hosted = true;
    bool m_recalled = false;
    const EditGate *m_editGate = nullptr;
    const Kind m_kind;
    StateRecall m_stateRecall;
    AlphaNumManager m_alphaNumManager;
    std::array<std::unique_ptr<ModlineChain>, trevasko::kModlineCount> m_chains;
    std::array<std::unique_ptr<ModlineRowModel>, trevasko::kModlineCount> m_rowModels;
    QList<ModlineChain *> m_chainList;
    std::unique_ptr<PresetRuntimeState> m_runtimeState;
};
