#pragma once

#include "core/EngineServices.h"

#include <QObject>
#include <memory>

class LatcherWorker;

// Delivers a key's live value 100 ms late while the key is held, and drops
// what is still in flight when it is released, so a modline is left with the
// value from just before the foot came off. Its worker thread starts the
// first time a value is latched, so a latch no modline uses costs no thread.
class Latcher : public QObject
{
    Q_OBJECT
public:
    explicit Latcher(const EngineServices &services, QObject *parent = nullptr);
    ~Latcher() override;

    void receiveInput(int value, int modlineNum);

    // Each change opens a new hold: values sent during an earlier hold are
    // dropped when they come back, even if the key is held again by then.
    void setLatchEnabled(bool enabled);
    bool latchEnabled() const { return m_latchEnabled; }
    int latchModline() const { return m_latchModline; }
    bool isWorkerStarted() const { return m_host && m_host->isRunning(); }

public slots:
    void slotReceiveLatchedValue(int val, quint32 hold);

signals:
    void signalProcessInput(int val, quint32 hold);
    void signalReturnValue(int val, int modlineNum);

private:
    void startWorker();

    EngineServices m_services;
    int m_latchModline = 0;
    bool m_latchEnabled = false;
    quint32 m_hold = 0;
    // Last member: joined and destroyed first, before anything it calls.
    std::unique_ptr<WorkerHost> m_host;
};
