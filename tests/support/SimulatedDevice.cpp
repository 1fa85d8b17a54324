#include "SimulatedDevice.h"

#include <QElapsedTimer>

SimulatedDevice::SimulatedDevice(InProcessMidiServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
}

SimulatedDevice::~SimulatedDevice() { unplug(); }
void SimulatedDevice::plug() {}
void SimulatedDevice::unplug() {}
bool SimulatedDevice::isPlugged() const { return false; }
MIDIEndpointRef SimulatedDevice::sourceRef(int) const { return 0; }
MIDIEndpointRef SimulatedDevice::destinationRef(int) const { return 0; }
void SimulatedDevice::setQueryBytes(const QByteArray &) {}
void SimulatedDevice::setQueryReply(const QByteArray &) {}
void SimulatedDevice::setReplyDelayMs(int) {}
void SimulatedDevice::setReplySplit(const QList<int> &) {}
void SimulatedDevice::setReplyCopies(int) {}
void SimulatedDevice::setReplyCorruption(int, quint8) {}
void SimulatedDevice::clearReplyFaults() {}
void SimulatedDevice::setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
QList<SimulatedDevice::Message> SimulatedDevice::sysexMessages() const { return {}; }
QList<SimulatedDevice::Message> SimulatedDevice::queries() const { return {}; }
QList<SimulatedDevice::Message> SimulatedDevice::commands() const { return {}; }
QList<SimulatedDevice::Message> SimulatedDevice::images() const { return {}; }
QList<SimulatedDevice::Message> SimulatedDevice::channelMessages() const { return {}; }
QList<QPair<int, int>> SimulatedDevice::controlChanges(int) const { return {}; }
int SimulatedDevice::repliesSent() const { return 0; }
void SimulatedDevice::clearRecords() {}
void SimulatedDevice::sendControlChange(int, int, int) {}
void SimulatedDevice::sendBytes(const QByteArray &, int) {}
void SimulatedDevice::receive(int, const MIDIPacket &) {}
void SimulatedDevice::finishMessage(int, const QByteArray &) {}
void SimulatedDevice::answerQuery() {}
void SimulatedDevice::injectReply(const QByteArray &, const QList<int> &, int) {}
