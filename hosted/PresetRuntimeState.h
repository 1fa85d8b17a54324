#pragma once

#include "core/SystemNames.h"
#include "midi/MidiTypes.h"

#include <QList>
#include <QString>

#include <array>

class ModlineChain;
class StateRecall;

// One owner's runtime state at a moment: what a key (or the nav pad) saves
// under the preset it leaves and gets back for the preset it enters.
struct RuntimeSnapshot
{
    int counter = 0;
    int xIncrement = 0;
    int yIncrement = 0;
    int previousKeyValue = 0;
    std::array<bool, trevasko::kModlineCount> initDone{};
    std::array<bool, trevasko::kModlineCount> toggle{};
    std::array<bool, trevasko::kModlineCount> led{};
    QList<MIDIPacket> ledPackets;

    // The rows' init-done and toggle flags, from and back into their chains.
    void readRows(const QList<ModlineChain *> &rows);
    void applyRows(const QList<ModlineChain *> &rows) const;
};

// Saves and restores an owner's runtime state through its StateRecall at
// every hosted recall: the state is saved under the name of the preset
// recalled before (empty at the first recall), and the incoming preset's
// state is looked up under its "preset_name". It holds the owner's six rows,
// so what every owner does with their flags at a preset change (saving and
// restoring them) is done here once; the owner stops the rows before it
// takes the outgoing state.
//
// Keys and the nav pad share it; their deliberate differences are the
// Pieces: a key also keeps its previous key value (saved, never read back)
// and its LEDs; the nav pad keeps neither, and saves -1 as its X increment.
// Each owner fills in and takes back its counter and increments (and a key
// its LEDs) itself.
class PresetRuntimeState
{
public:
    struct Pieces
    {
        bool previousKeyValue = true;
        // The key index whose LEDs are kept, or -1 for none.
        int ledKeyIndex = -1;

        static Pieces key(int keyIndex) { return {true, keyIndex}; }
        static Pieces nav() { return {false, -1}; }
    };

    // rows: the owner's rows in order, which outlive every call.
    PresetRuntimeState(StateRecall &store, const Pieces &pieces, QList<ModlineChain *> rows);

    // The name of the preset recalled last in hosted mode.
    QString currentPresetName() const { return m_currentPresetName; }

    // Saves outgoing, with the rows' flags read here, under the preset
    // recalled last, and makes incomingName current, in the store too.
    void leave(RuntimeSnapshot outgoing, const QString &incomingName);
    // The state kept for the current preset: 0 and false for what was never
    // saved. A key's LED list for a preset never left is all of the key's
    // LEDs off, so entering it does not leave the LEDs of the preset before
    // it lit; the nav pad's is empty.
    RuntimeSnapshot incoming() const;
    // Puts the current preset's flags back into the rows and returns its
    // state (incoming()) for the owner's own pieces.
    RuntimeSnapshot restoreIncoming();

private:
    StateRecall &m_store;
    const Pieces m_pieces;
    const QList<ModlineChain *> m_rows;
    QString m_currentPresetName;
};
