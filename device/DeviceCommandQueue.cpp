#include "device/DeviceCommandQueue.h"

#include "core/EngineServices.h"
#include "core/TimerService.h"

DeviceCommandQueue::DeviceCommandQueue(SendCommand send,
                                       SendBusy sendBusy,
                                       const EngineServices &services,
                                       QObject *parent)
    : QObject(parent)
    , m_fifoTimer(services.time->createTimer(this))
    , m_send(std::move(send))
    , m_sendBusy(std::move(sendBusy))
{
    connect(m_fifoTimer, &EngineTimer::timeout, this, &DeviceCommandQueue::slotDrainSysexFIFO);
}

void DeviceCommandQueue::replaceWith(const QList<DeviceCommand> &sequence)
{
    m_fifoTimer->stop();
    QList<Entry> kept;
    for (const Entry &entry : std::as_const(m_fifo)) {
        if (entry.single)
            kept.append(entry);
    }
    m_fifo.clear();
    for (const DeviceCommand &command : sequence)
        m_fifo.append({command, false});
    m_fifo.append(kept);
    m_fifoTimer->start(kTickMs);
}

void DeviceCommandQueue::append(const DeviceCommand &command)
{
    m_fifo.append({command, true});
    if (!m_fifoTimer->isActive())
        m_fifoTimer->start(kTickMs);
}

void DeviceCommandQueue::slotDrainSysexFIFO()
{
    // The send below waits while processing events, so this tick can come
    // again from inside it; the busy test keeps that tick from sending.
    if (m_sendBusy && m_sendBusy())
        return;

    if (m_fifo.isEmpty()) {
        m_fifoTimer->stop();
        const QString state = m_calibrationState;
        // Reported once: later empty ticks (after a backlight change, say)
        // must not start or stop the calibration again.
        m_calibrationState = QStringLiteral("complete");
        if (state == QLatin1String("start"))
            emit signalStartStandaloneCalibration();
        else if (state == QLatin1String("stop"))
            emit signalStopStandaloneCalibration();
        return;
    }

    const DeviceCommand command = m_fifo.takeFirst().command;
    if (m_send)
        m_send(command);
}
