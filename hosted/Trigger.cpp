/*
 * Turns key presses into delayed return signals, with one single-shot clock per trigger kind; each
 * kind's worker and host thread are made on its first start. Every start or abort bumps that
 * kind's start number, and the worker echoes the number it was started with when it expires.
 * slotKindReturn drops any expiry whose number is no longer current, so a restart or an abort
 * silences an expiry already on its way. The two double kinds open a window on the first hit and
 * return on a second hit inside it, not on expiry.
 */
#include "hosted/Trigger.h"

#include "hosted/HostedLog.h"
#include "hosted/TriggerWorker.h"

namespace {

// Indexed by Kind, so its order must follow the enum; each name is given to that kind's worker
// host.
const char *const kindNames[Trigger::KindCount] = {
    "trigger",     "fast trigger",       "long trigger",       "dbl trigger",
    "off trigger", "fast trigger latch", "long trigger latch", "dbl trigger latch"};

} // namespace

Trigger::Trigger(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{}

Trigger::~Trigger()
{
    // Join every kind's thread before the returns it posts could reach us.
    for (KindClock &kind : m_kinds)
        kind.host.reset();
}

// Fast, Off and FastLatch fall through to 0 ms, as does KindCount, which is no real kind.
int Trigger::timeoutMs(Kind kind)
{
    switch (kind) {
    case Plain:
        return 500;
    case Long:
    case LongLatch:
        return 1000;
    case Dbl:
    case DblLatch:
        return 600;
    case Fast:
    case Off:
    case FastLatch:
    case KindCount:
        break;
    }
    return 0;
}

void Trigger::trigger()
{
    startKind(Plain);
}

void Trigger::fastTrigger()
{
    startKind(Fast);
}

void Trigger::longTrigger()
{
    startKind(Long);
}

void Trigger::dblTriggerHit()
{
    hitDouble(Dbl, m_dblWindowOpen);
}

void Trigger::offTrigger()
{
    startKind(Off);
}

void Trigger::fastTriggerLatch()
{
    startKind(FastLatch);
}

void Trigger::longTriggerLatch()
{
    startKind(LongLatch);
}

void Trigger::dblTriggerLatchHit()
{
    hitDouble(DblLatch, m_dblLatchWindowOpen);
}

void Trigger::longTriggerAbort()
{
    abortKind(Long);
}

void Trigger::longTriggerLatchAbort()
{
    abortKind(LongLatch);
}

void Trigger::dblTriggerAbort()
{
    // A window whose clock is gone must not wait for an expiry that will
    // never be accepted.
    m_dblWindowOpen = false;
    abortKind(Dbl);
}

void Trigger::dblTriggerLatchAbort()
{
    m_dblLatchWindowOpen = false;
    abortKind(DblLatch);
}

bool Trigger::isKindStarted(Kind kind) const
{
    return m_kinds[kind].host && m_kinds[kind].host->isRunning();
}

void Trigger::startKind(Kind kind)
{
    KindClock &clock = m_kinds[kind];
    if (!clock.host) {
        clock.host = m_services.workers->createHost(QString::fromLatin1(kindNames[kind]));
        clock.worker = new TriggerWorker(m_services);
        connect(clock.worker, &TriggerWorker::signalSendTriggerTimeout, this,
                [this, kind](quint32 start) { slotKindReturn(kind, start); });
        clock.host->start(clock.worker);
    }
    // Bumped before the worker hears of it: if start 4 is pending and the kind starts again, the
    // start becomes 5, and an expiry carrying 4 that arrives afterwards fails the check in
    // slotKindReturn.
    const quint32 start = ++clock.start;
    const int timeout = timeoutMs(kind);
    TriggerWorker *worker = clock.worker;
    // With AutoConnection the call is queued when the worker lives in another thread, so the clock
    // is started in the worker's thread.
    QMetaObject::invokeMethod(
        worker, [worker, timeout, start] { worker->slotStartTriggerClock(timeout, start); },
        Qt::AutoConnection);
}

void Trigger::abortKind(Kind kind)
{
    KindClock &clock = m_kinds[kind];
    // A kind that was never started has no clock to stop.
    if (!clock.host)
        return;
    // Whatever the worker has already sent back for the aborted start is
    // now stale and will be dropped.
    ++clock.start;
    TriggerWorker *worker = clock.worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->slotAbortTriggerClock(); }, Qt::AutoConnection);
}

void Trigger::hitDouble(Kind kind, bool &windowOpen)
{
    // A second hit inside the window cancels the pending expiry and returns at once: with Dbl's
    // 600 ms, hits at 0 ms and 400 ms return at 400 ms, while a hit at 700 ms finds the window
    // already closed by the expiry and opens a new one.
    if (windowOpen) {
        windowOpen = false;
        abortKind(kind);
        if (kind == Dbl)
            emit signalDblTriggerReturn();
        else
            emit signalDblTriggerLatchReturn();
        return;
    }
    windowOpen = true;
    startKind(kind);
}

void Trigger::slotKindReturn(Kind kind, quint32 start)
{
    if (start != m_kinds[kind].start)
        return;
    switch (kind) {
    case Plain:
        emit signalTriggerReturn();
        break;
    case Fast:
        emit signalFastTriggerReturn();
        break;
    case Long:
        emit signalLongTriggerReturn();
        break;
    case Dbl:
        // The window closed without a second press.
        m_dblWindowOpen = false;
        break;
    case Off:
        qCDebug(lcHosted) << "off trigger";
        emit signalOffTriggerReturn();
        break;
    case FastLatch:
        emit signalFastTriggerLatchReturn();
        break;
    case LongLatch:
        emit signalLongTriggerLatchReturn();
        break;
    case DblLatch:
        m_dblLatchWindowOpen = false;
        break;
    case KindCount:
        break;
    }
}
