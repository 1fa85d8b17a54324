#pragma once

#include "core/EngineServices.h"

#include <QObject>
#include <array>
#include <memory>

class TriggerWorker;

// The clocks that turn a key's (or a nav direction's) press and release
// edges into trigger pulses. Every kind has its own worker thread, started
// the first time the kind fires, so one kind's requests never disturb
// another's clock.
class Trigger : public QObject
{
    Q_OBJECT
public:
    enum Kind { Plain, Fast, Long, Dbl, Off, FastLatch, LongLatch, DblLatch, KindCount };

    // How long a key's or a nav direction's trigger pulse stays up before
    // its cooker sends it down again.
    static constexpr int kPulseOffDelayMs = 100;

    explicit Trigger(const EngineServices &services, QObject *parent = nullptr);
    ~Trigger() override;

    static int timeoutMs(Kind kind);

    void trigger();
    void fastTrigger();
    void longTrigger();
    void dblTriggerHit();
    void offTrigger();
    void fastTriggerLatch();
    void longTriggerLatch();
    void dblTriggerLatchHit();
    void deltaTrigger() {}

    void longTriggerAbort();
    void longTriggerLatchAbort();
    void dblTriggerAbort();
    void dblTriggerLatchAbort();

    bool isKindStarted(Kind kind) const;
    bool dblWindowOpen() const { return m_dblWindowOpen; }
    bool dblLatchWindowOpen() const { return m_dblLatchWindowOpen; }

public slots:
    void slotDeltaTriggerReturn() {}

signals:
    void signalTriggerReturn();
    void signalFastTriggerReturn();
    void signalLongTriggerReturn();
    void signalDblTriggerReturn();
    void signalOffTriggerReturn();
    void signalFastTriggerLatchReturn();
    void signalLongTriggerLatchReturn();
    void signalDblTriggerLatchReturn();

private:
    struct KindClock
    {
        std::unique_ptr<WorkerHost> host;
        TriggerWorker *worker = nullptr;
        quint32 start = 0;
    };

    void startKind(Kind kind);
    void abortKind(Kind kind);
    void hitDouble(Kind kind, bool &windowOpen);
    void slotKindReturn(Kind kind, quint32 start);

    EngineServices m_services;
    bool m_dblWindowOpen = false;
    bool m_dblLatchWindowOpen = false;
    std::array<KindClock, KindCount> m_kinds;
};
