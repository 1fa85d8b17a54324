#pragma once

#include "hosted/ModlineOwnerEngine.h"
#include "hosted/NavDataCooker.h"

// The nav pad's engine, free of widgets: its cooker and what it shares with
// a key's engine (ModlineOwnerEngine: six chains, display manager, state
// store, runtime state), tied together once for the engine's life:
//   cooker's value for a row          -> that row's chain alone (attached)
//   chain.signalSetSource             -> cooker
//   chain's display-linked output     -> display manager
//   cooker's program counter          -> display manager, as "<counter>_"
// Unlike a key's rows, the pad's rows feed nothing back to the cooker and
// have no LEDs, counter tables or increment destinations (the chains'
// Options); the counter it keeps per preset is never stepped here, and the
// runtime state saves -1 as its X increment.
//
// In program change mode north and south step the cooker's program counter
// within the limits pushed in (setCounterLimits); the cooker hands the
// counter (and ten times it) to every key's cooker, and the display shows
// it at once, without a prefix. Leaving modline mode stops the rows, since
// the cooker serves them nothing in program change mode and no release
// would reach them.
class NavEngine : public ModlineOwnerEngine
{
    Q_OBJECT
public:
    explicit NavEngine(const EngineServices &services, QObject *parent = nullptr);
    ~NavEngine() override;

    // What the device's four characters show for a program counter value:
    // the value, an underscore, blanks to four characters.
    static QString programCounterText(int counter);

    NavDataCooker &navCooker() { return m_navCooker; }

    void setCounterLimits(int min, int max, bool wrap);
    const KeyCounterLimits &counterLimits() const { return m_counterLimits; }
    // Modline mode or program change mode, as the pad's header shows it:
    // the cooker's mode.
    void setProgramChangeMode(bool programChange);
    bool isProgramChangeMode() const { return m_programChangeMode; }
    // The display settings the header shows; with programCounter the
    // counter shows instead, at once whatever the display mode, and without
    // a prefix.
    void setDisplaySettings(const DisplaySettings &settings, bool programCounter);
    void reapplyDisplaySettings() override
    {
        setDisplaySettings(m_displaySettings, m_programChangeMode);
    }

    // The first step of the library's recall (recallPreset): in hosted
    // mode, a direction held into a preset in program change mode let go
    // for the rows (the mode as takeRecall will read it), then the runtime
    // state left, so the release leaves as the rows stop.
    void leaveForRecall(const QVariantMap &preset) override;
    // The second step: the header's settings and mode (a missing
    // "modlinemode" reads 0, modline mode; a number other than 0 or 1 keeps
    // the mode), the preset's display name shown, the counter limits
    // (recalled in hosted mode only); in hosted mode the runtime state
    // entered; the mode; then the rows (recallRows).
    void takeRecall(const QVariantMap &preset) override;

public slots:
    void slotDisplayProgramChangeDecade(int d);

protected:
    void endPulses() override { m_navCooker.endPulsesNow(); }
    RuntimeSnapshot snapshot() const override;
    void restore(const RuntimeSnapshot &state) override;
    // "modlinemode" 0 is modline mode, 1 program change mode: the display
    // settings for the new mode first, then the mode.
    bool takeHeaderField(const QString &field, const QVariant &value) override;
    void addOwnShown(Shown &shown) const override
    {
        shown.counter = m_counterLimits;
        shown.programChangeMode = m_programChangeMode;
    }
    // The mode a "modlinemode" value chooses: 0 modline mode, 1 program
    // change mode; any other number keeps the mode as it is.
    bool programChangeModeFor(double padMode) const;

private:
    NavDataCooker m_navCooker;
    KeyCounterLimits m_counterLimits;
    bool m_programChangeMode = false;
};
