#include "hosted/Pedal.h"

#include "hosted/HostedLog.h"

#include <QStringList>

namespace {

QByteArray linearTableBytes()
{
    QByteArray bytes(128, Qt::Uninitialized);
    for (int i = 0; i < 128; ++i)
        bytes[i] = char(i);
    return bytes;
}

} // namespace

Pedal::Pedal(int keyNumber, QObject *parent)
    : QObject(parent)
    , m_keyNumber(keyNumber)
{}

QList<quint8> Pedal::pedalTable() const
{
    QMutexLocker locker(&m_lock);
    return m_pedalTable;
}

int Pedal::tableMin() const
{
    QMutexLocker locker(&m_lock);
    return m_tableMin;
}

int Pedal::tableMax() const
{
    QMutexLocker locker(&m_lock);
    return m_tableMax;
}

int Pedal::tableLength() const
{
    QMutexLocker locker(&m_lock);
    return m_tableLength;
}

bool Pedal::isCalibrating() const
{
    QMutexLocker locker(&m_lock);
    return m_calibrating;
}

int Pedal::windowAverage() const
{
    QMutexLocker locker(&m_lock);
    return m_windowAverage;
}

int Pedal::slotWindowInput(int pedalInput)
{
    int scaled = -1;
    bool captured = false;
    {
        QMutexLocker locker(&m_lock);
        captured = m_calibrating;
        if (captured) {
            captureLocked(pedalInput);
        } else {
            m_sampleWindow = {pedalInput, m_sampleWindow[0], m_sampleWindow[1]};
            if (++m_sampleCount == 3) {
                m_sampleCount = 0;
                m_windowAverage = (m_sampleWindow[0] + m_sampleWindow[1] + m_sampleWindow[2]) / 3;
            }
            if (pedalInput > m_windowAverage + deadBand || pedalInput < m_windowAverage - deadBand)
                scaled = scaleLocked(pedalInput);
        }
    }
    // While capturing the raw reading is shown live; otherwise the new value.
    if (scaled >= 0)
        emit signalLivePedalVal(scaled);
    else if (captured)
        emit signalLivePedalVal(pedalInput);
    return scaled;
}

int Pedal::slotTableInput(int pedalInput)
{
    int scaled;
    {
        QMutexLocker locker(&m_lock);
        scaled = scaleLocked(pedalInput);
    }
    emit signalLivePedalVal(scaled);
    return scaled;
}

int Pedal::scaleLocked(int pedalInput) const
{
    const int low = m_tableMin + scaleMargin;
    const int high = m_tableMax - scaleMargin;
    // The min/max step only accepts spans above 2 * margin; this guards the
    // division should that ever change.
    if (high <= low)
        return pedalInput <= low ? 127 : 0;
    const qint64 q = (qint64(pedalInput) - low) * 127 / (high - low);
    if (q < 0)
        return 127;
    if (q > 127)
        return 0;
    return 127 - int(q);
}

void Pedal::slotCalibrate(int pedalInput)
{
    QMutexLocker locker(&m_lock);
    captureLocked(pedalInput);
}

void Pedal::captureLocked(int pedalInput)
{
    // Readings above a byte saturate rather than wrap to a small value.
    const auto byte = quint8(qBound(0, pedalInput, 255));
    if (!m_pedalTable.contains(byte))
        m_pedalTable.append(byte);
}

void Pedal::slotStartCalibrate()
{
    QMutexLocker locker(&m_lock);
    m_calibrating = true;
    m_pedalTable.clear();
}

void Pedal::slotStopCalibrate()
{
    QByteArray toWrite;
    bool resetOnZero = false;
    {
        QMutexLocker locker(&m_lock);
        if (m_pedalTable.size() > 2) {
            sortTableLocked();
            QStringList entries;
            for (quint8 entry : std::as_const(m_pedalTable))
                entries.append(QString::number(entry));
            qCDebug(lcHosted).noquote() << "(" + entries.join(QStringLiteral(", ")) + ")";
            setMinMaxLengthLocked();
            toWrite = tableBytesLocked();
        } else if (m_keyNumber == 0) {
            setLinearTableLocked();
            toWrite = tableBytesLocked();
            resetOnZero = true;
        }
        m_calibrating = false;
    }
    if (m_keyNumber == 0 && !toWrite.isEmpty())
        emit signalWriteTableToDisk(toWrite);
    if (resetOnZero)
        emit signalResetOnZeroInput();
}

void Pedal::slotResetCalibrate()
{
    QByteArray toWrite;
    {
        QMutexLocker locker(&m_lock);
        setLinearTableLocked();
        toWrite = tableBytesLocked();
    }
    if (m_keyNumber == 0)
        emit signalWriteTableToDisk(toWrite);
}

void Pedal::slotInitPedalTable(const QByteArray &table)
{
    QMutexLocker locker(&m_lock);
    m_pedalTable.clear();
    for (char byte : table)
        m_pedalTable.append(quint8(byte));
    sortTableLocked();
    setMinMaxLengthLocked();
}

void Pedal::slotSetMinMaxLength()
{
    QMutexLocker locker(&m_lock);
    setMinMaxLengthLocked();
}

void Pedal::setMinMaxLengthLocked()
{
    m_tableLength = int(m_pedalTable.size());
    // Too few entries or too narrow a span would make the scale undefined
    // or a step function; scale over the linear table's span instead.
    if (m_pedalTable.size() < 3 ||
        int(m_pedalTable.last()) - int(m_pedalTable.first()) <= 2 * scaleMargin) {
        qCDebug(lcHosted).noquote()
            << QStringLiteral("WARNING: pedal table unusable (%1 entries), scaling over 0 to 127")
                   .arg(m_pedalTable.size());
        m_tableMin = 0;
        m_tableMax = 127;
        return;
    }
    m_tableMin = m_pedalTable.first();
    m_tableMax = m_pedalTable.last();
}

void Pedal::setLinearTableLocked()
{
    m_pedalTable.clear();
    for (int i = 0; i < 128; ++i)
        m_pedalTable.append(quint8(i));
    setMinMaxLengthLocked();
}

QByteArray Pedal::tableBytesLocked() const
{
    if (m_pedalTable.isEmpty())
        return linearTableBytes();
    QByteArray bytes;
    bytes.reserve(m_pedalTable.size());
    for (quint8 entry : m_pedalTable)
        bytes.append(char(entry));
    return bytes;
}

void Pedal::sortTableLocked()
{
    // Insertion sort: the tables are small and mostly arrive nearly sorted.
    for (qsizetype i = 1; i < m_pedalTable.size(); ++i) {
        const quint8 entry = m_pedalTable[i];
        qsizetype j = i;
        for (; j > 0 && m_pedalTable[j - 1] > entry; --j)
            m_pedalTable[j] = m_pedalTable[j - 1];
        m_pedalTable[j] = entry;
    }
}

void Pedal::slotWritePedalTableFile()
{
    if (m_keyNumber != 0)
        return;
    QByteArray bytes;
    {
        QMutexLocker locker(&m_lock);
        bytes = tableBytesLocked();
    }
    emit signalWriteTableToDisk(bytes);
}

void Pedal::slotSetLivePedalValue(int val)
{
    emit signalLivePedalVal(val);
}
