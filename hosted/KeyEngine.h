#pragma once

#include "hosted/DataCooker.h"
#include "hosted/KeyCounter.h"
#include "hosted/LEDManager.h"
#include "hosted/ModlineOutputSink.h"
#include "hosted/ModlineOwnerEngine.h"

// One foot key's engine, free of widgets: its sensor cooker, its LED
// manager and what it shares with the nav pad (ModlineOwnerEngine: six
// chains, display manager, state store, runtime state), tied together once
// for the engine's life:
//   cooker's value for a row          -> that row's chain alone (attached)
//   chain.signalSetSource             -> cooker (what the row listens to)
//   chain's outputs                   -> cooker ("Modline n Output") and LEDs,
//                                        plain calls, the engine the chains'
//                                        output sink
//   chain's "Y Inc Set", "X Inc Set"  -> cooker
//   chain's display-linked output     -> display manager
//   chain's counter requests          -> the key counter, whose value goes
//                                        back to every chain
//   state store's LED lists           -> LED manager
// Its header's settings, the counter limits and the display settings, come
// from the library's recall or from the view's edits (takeHeaderEdit). The
// window's wiring connects what lies between engines: the sensor stream,
// the settings, the presses heard by every key, the lockout, the chains'
// MIDI requests to the formatter and the managers' packets to the sink.
class KeyEngine : public ModlineOwnerEngine, private ModlineOutputSink
{
    Q_OBJECT
public:
    KeyEngine(int keyIndex, const EngineServices &services, QObject *parent = nullptr);
    ~KeyEngine() override;

    DataCooker &dataCooker() { return m_dataCooker; }
    LEDManager &ledManager() { return m_ledManager; }

    const KeyCounterLimits &counterLimits() const { return m_counterLimits; }
    void setCounterLimits(const KeyCounterLimits &limits) { m_counterLimits = limits; }
    void setDisplaySettings(const DisplaySettings &settings);
    void reapplyDisplaySettings() override { setDisplaySettings(m_displaySettings); }

    // The second step of the library's recall (recallPreset), after the
    // runtime state left: the header's settings (the counter limits in
    // hosted mode only, the display settings always, the parameter display
    // closed); in hosted mode the runtime state entered, so an init of mode
    // "Once" sees the incoming preset's flag; then the rows (recallRows).
    void takeRecall(const QVariantMap &preset) override;

    // Hosted mode: the state store learns the library's preset names; only
    // the first call counts.
    void initStateStore(const QList<QString> &presetNames);

public slots:
    // A row's counter request ("Inc", "Dec", "Set"), stepped within the
    // limits; the new value goes to every row.
    void slotCounter(const QString &whatToDo, int val);

signals:
    void signalCounterValue(int val);

protected:
    void endPulses() override { m_dataCooker.endPulsesNow(); }
    RuntimeSnapshot snapshot() const override;
    void restore(const RuntimeSnapshot &state) override;
    void setLedModes(int modlineIndex, const QString &green, const QString &red) override;
    bool takeHeaderField(const QString &field, const QVariant &value) override;
    void addOwnShown(Shown &shown) const override { shown.counter = m_counterLimits; }

private:
    // A row's output, cooker first, then LEDs.
    void takeModlineOutput(int modlineIndex, int value) override;

    DataCooker m_dataCooker;
    LEDManager m_ledManager;
    KeyCounterLimits m_counterLimits;
};
