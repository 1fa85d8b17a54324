#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class EngineTimer;
struct EngineServices;

// One fixed command message of the protocol module; the bytes are constant
// data that the queue neither copies nor frees.
struct DeviceCommand
{
    const unsigned char *bytes = nullptr;
    int length = 0;

    bool operator==(const DeviceCommand &other) const
    {
        return bytes == other.bytes && length == other.length;
    }
};

// The paced queue of fixed command messages that switch the device's
// operation: one message per 100 ms tick, never while another
// system-exclusive send is in flight or waiting, so none is sent twice and
// none lands inside a firmware transfer or an image.
class DeviceCommandQueue : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;

    using SendCommand = std::function<void(const DeviceCommand &)>;
    using SendBusy = std::function<bool()>;

    DeviceCommandQueue(SendCommand send,
                       SendBusy sendBusy,
                       const EngineServices &services,
                       QObject *parent = nullptr);

    // Replaces whatever is queued with the sequence. Single messages still
    // waiting (backlight, scene changing) are kept after it: they carry a
    // setting the sequence does not restate.
    void replaceWith(const QList<DeviceCommand> &sequence);
    // Adds one setting message at the end.
    void append(const DeviceCommand &command);

    // "complete", "start" or "stop": what the next empty tick reports.
    QString calibrationState() const { return m_calibrationState; }
    void setCalibrationState(const QString &state) { m_calibrationState = state; }

    int pendingCount() const { return int(m_fifo.size()); }

public slots:
    void slotDrainSysexFIFO();

signals:
    void signalStartStandaloneCalibration();
    void signalStopStandaloneCalibration();

private:
    struct Entry
    {
        DeviceCommand command;
        bool single = false;
    };

    EngineTimer *m_fifoTimer;
    QList<Entry> m_fifo;
    QString m_calibrationState = QStringLiteral("complete");
    SendCommand m_send;
    SendBusy m_sendBusy;
};
