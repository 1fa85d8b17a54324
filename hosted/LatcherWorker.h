#pragma once

#include <QList>
#include <QObject>

struct EngineServices;
class TimerService;

// The delay line of one latch: hands every value back 100 ms after it came
// in, oldest first. Lives on its latch's worker thread.
class LatcherWorker : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 100;

    // No parent: a worker is handed to its host parentless.
    explicit LatcherWorker(const EngineServices &services);

public slots:
    // hold identifies the key hold the value belongs to; it travels back
    // unchanged so the latch can drop values of an earlier hold.
    void slotProcessInput(int val, quint32 hold);
    void slotDelayInput();

signals:
    void signalSendLatchedValue(int val, quint32 hold);

private:
    struct InFlight
    {
        int value;
        quint32 hold;
    };

    TimerService &m_time;
    QList<InFlight> m_delayLine;
};
