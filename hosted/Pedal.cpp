#include "hosted/Pedal.h"

#include "core/GuiThread.h"
#include "hosted/HostedLog.h"

#include <QStringList>

Pedal::Pedal(int keyNumber, QObject *parent)
    : QObject(parent)
    , m_keyNumber(keyNumber)
{}

QByteArray Pedal::linearTable()
{
    QByteArray bytes(128, Qt::Uninitialized);
    for (int i = 0; i < 128; ++i)
        bytes[i] = char(i);
    return bytes;
}

QList<quint8> Pedal::pedalTable() const
{
    return m_pedalTable;
}

int Pedal::tableMin() const
{
    return m_tableMin;
}

int Pedal::tableMax() const
{
    return m_tableMax;
}

int Pedal::tableLength() const
{
    return m_tableLength;
}

bool Pedal::isCalibrating() const
{
    return m_calibrating;
}

int Pedal::windowAverage() const
{
    return m_windowAverage;
}

int Pedal::slotWindowInput(int pedalInput)
{
    int scaled = -1;
    const bool captured = m_calibrating;
    if (captured) {
        capture(pedalInput);
    } else {
        m_sampleWindow = {pedalInput, m_sampleWindow[0], m_sampleWindow[1]};
        if (++m_sampleCount == 3) {
            m_sampleCount = 0;
            m_windowAverage = (m_sampleWindow[0] + m_sampleWindow[1] + m_sampleWindow[2]) / 3;
        }
        if (pedalInput > m_windowAverage + kDeadBand || pedalInput < m_windowAverage - kDeadBand)
            scaled = scale(pedalInput);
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
    const int scaled = scale(pedalInput);
    emit signalLivePedalVal(scaled);
    return scaled;
}

int Pedal::scale(int pedalInput) const
{
    const int low = m_tableMin + kScaleMargin;
    const int high = m_tableMax - kScaleMargin;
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
    capture(pedalInput);
}

void Pedal::capture(int pedalInput)
{
    // Readings above a byte saturate rather than wrap to a small value.
    const auto byte = quint8(qBound(0, pedalInput, 255));
    if (!m_pedalTable.contains(byte))
        m_pedalTable.append(byte);
}

void Pedal::slotStartCalibrate()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // A start during a capture begins the capture again; what it replaces
    // is still the table from before the first start.
    if (!m_calibrating)
        m_beforeCapture = {m_pedalTable, m_tableMin, m_tableMax, m_tableLength};
    m_calibrating = true;
    m_pedalTable.clear();
}

void Pedal::slotStopCalibrate()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Only a running capture ends: a repeated stop must not restore or
    // write anything.
    if (!m_calibrating)
        return;
    m_calibrating = false;
    sortTable();
    if (!spansTheScale(m_pedalTable)) {
        const int captured = int(m_pedalTable.size());
        const int span = captured ? m_pedalTable.last() - m_pedalTable.first() : 0;
        m_pedalTable = m_beforeCapture.table;
        m_tableMin = m_beforeCapture.min;
        m_tableMax = m_beforeCapture.max;
        m_tableLength = m_beforeCapture.length;
        if (m_keyNumber == 0) {
            qCWarning(lcHosted).noquote()
                << QStringLiteral("WARNING: pedal calibration failed: %1 distinct readings "
                                  "spanning %2; the previous pedal table is kept")
                       .arg(captured)
                       .arg(span);
            emit signalCalibrationFailed();
        }
        return;
    }
    QStringList entries;
    for (quint8 entry : std::as_const(m_pedalTable))
        entries.append(QString::number(entry));
    qCDebug(lcHosted).noquote() << "(" + entries.join(QStringLiteral(", ")) + ")";
    updateMinMaxLength();
    if (m_keyNumber == 0)
        emit signalWriteTableToDisk(tableBytes());
}

void Pedal::slotResetCalibrate()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    setLinearTable();
    if (m_keyNumber == 0)
        emit signalWriteTableToDisk(tableBytes());
}

void Pedal::slotInitPedalTable(const QByteArray &table)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // No capture writes more than one entry per byte value: a longer table
    // is damaged, and the settings refuse it before it gets here.
    if (table.size() > kMaxTableLength)
        return;
    m_pedalTable.clear();
    for (char byte : table)
        m_pedalTable.append(quint8(byte));
    sortTable();
    updateMinMaxLength();
}

void Pedal::slotSetMinMaxLength()
{
    updateMinMaxLength();
}

void Pedal::updateMinMaxLength()
{
    m_tableLength = int(m_pedalTable.size());
    // A table from the file may still be unusable; scale over the linear
    // table's span instead.
    if (!spansTheScale(m_pedalTable)) {
        qCWarning(lcHosted).noquote()
            << QStringLiteral("WARNING: pedal table unusable (%1 entries), scaling over 0 to 127")
                   .arg(m_pedalTable.size());
        m_tableMin = 0;
        m_tableMax = 127;
        return;
    }
    m_tableMin = m_pedalTable.first();
    m_tableMax = m_pedalTable.last();
}

void Pedal::setLinearTable()
{
    // Taken as a table from the file is: already sorted, so the sort only
    // walks it once.
    slotInitPedalTable(linearTable());
}

QByteArray Pedal::tableBytes() const
{
    // No table yet, or an empty one from an empty table file.
    if (m_pedalTable.isEmpty())
        return linearTable();
    QByteArray bytes;
    bytes.reserve(m_pedalTable.size());
    for (quint8 entry : m_pedalTable)
        bytes.append(char(entry));
    return bytes;
}

bool Pedal::spansTheScale(const QList<quint8> &sortedTable)
{
    return sortedTable.size() >= 3 &&
           int(sortedTable.last()) - int(sortedTable.first()) > 2 * kScaleMargin;
}

void Pedal::sortTable()
{
    // Counting the 256 byte values: one pass over the table and one over
    // the counts, however long or disordered the table is.
    std::array<qsizetype, 256> counts{};
    for (quint8 entry : std::as_const(m_pedalTable))
        ++counts[entry];
    qsizetype at = 0;
    for (int value = 0; value < 256; ++value) {
        for (qsizetype n = counts[size_t(value)]; n > 0; --n)
            m_pedalTable[at++] = quint8(value);
    }
}

void Pedal::slotWritePedalTableFile()
{
    if (m_keyNumber != 0)
        return;
    emit signalWriteTableToDisk(tableBytes());
}

void Pedal::slotSetLivePedalValue(int val)
{
    emit signalLivePedalVal(val);
}
