#include "settings/PedalCalibration.h"

#include "core/JsonFile.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "hosted/Pedal.h"
#include "settings/PedalTableFile.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsLog.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// The table's distinct values, ascending, as the trackers scale over them:
// one block each, however many times a hand-made file repeats one.
QList<int> distinctValuesOf(const QByteArray &table)
{
    std::array<bool, 256> held{};
    for (char byte : table)
        held[quint8(byte)] = true;
    QList<int> values;
    for (int value = 0; value < 256; ++value) {
        if (held[size_t(value)])
            values.append(value);
    }
    return values;
}

} // namespace

PedalCalibration::PedalCalibration(const SettingsDocument &document,
                                   const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    m_calibrationStopTimer = services.time->createTimer(this);
    m_calibrationStopTimer->setSingleShot(true);
    connect(m_calibrationStopTimer, &EngineTimer::timeout, this,
            &PedalCalibration::slotStopCalibration);
    m_completeHideTimer = services.time->createTimer(this);
    m_completeHideTimer->setSingleShot(true);
    connect(m_completeHideTimer, &EngineTimer::timeout, this, &PedalCalibration::slotHideComplete);
}

// ---- the table file

void PedalCalibration::slotLoadTableOnStartup()
{
    JsonFile::removeUnfinishedWrites(PedalTableFile::path());
    // A calibration writes each byte value once at most. A longer file is
    // damaged or hand-made: it is left as it is and not even read whole, and
    // the trackers scale over the linear span until a calibration or a
    // reset writes a table.
    const auto refuse = [this](qint64 size) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("WARNING: the pedal table file %1 holds %2 bytes, "
                              "more than the %3 a calibration writes; it is kept "
                              "but not used, and the pedal scales over 0 to 127")
                   .arg(PedalTableFile::path())
                   .arg(size)
                   .arg(Pedal::kMaxTableLength);
        showTableInUse();
    };
    const qint64 fileSize = QFileInfo(PedalTableFile::path()).size();
    if (fileSize > Pedal::kMaxTableLength)
        return refuse(fileSize);
    const std::optional<QByteArray> table = PedalTableFile::read();
    if (table && table->size() > Pedal::kMaxTableLength)
        return refuse(table->size());
    if (table) {
        m_pedalTableInUse = *table;
        emit signalInitPedalTable(*table);
    }
    showTableInUse();
}

void PedalCalibration::slotWritePedalTableToDisk(QByteArray tableByteArray)
{
    qCDebug(lcSettings) << "write pedal table to disk" << tableByteArray.size();
    // The trackers hold this table from now on, whether or not the file
    // takes it. They never send an empty one: a tracker without a table
    // sends the linear one.
    m_pedalTableInUse = tableByteArray;
    PedalTableFile::write(m_pedalTableInUse);
    // A reset writes a table too; only the answer to a stop is an outcome.
    if (m_stopAwaitingAnswer)
        showOutcome(Outcome::Complete);
}

// ---- the calibration

void PedalCalibration::slotStartCalibration()
{
    if (m_document.currentMode() == trevasko::kStandaloneMode) {
        emit signalTetherOnOffInStandalone(true);
        return;
    }
    beginCalibration();
}

void PedalCalibration::slotStopCalibration()
{
    if (m_document.currentMode() == trevasko::kStandaloneMode) {
        emit signalTetherOnOffInStandalone(false);
        return;
    }
    endCalibration();
}

void PedalCalibration::slotStartCalibrationStandAlone()
{
    beginCalibration();
}

void PedalCalibration::slotStopCalibrationStandAlone()
{
    endCalibration();
}

void PedalCalibration::beginCalibration()
{
    m_calibrating = true;
    // An answer to an earlier stop still on its way belongs to that
    // capture, not to this one: it sets no outcome.
    m_stopAwaitingAnswer = false;
    // Not announced as a new curve: a page keeps drawing the last one until
    // the first reading replaces it.
    m_calibrationValues.clear();
    m_calibrationStopTimer->start(kCalibrationMs);
    m_completeHideTimer->stop();
    m_curveIsLinear = false;
    m_outcome = Outcome::None;
    emit signalCalibrationChanged();
    emit signalStartCalibration();
}

void PedalCalibration::endCalibration()
{
    // The device manager may report the release again later; a calibration
    // that is not running has nothing to end.
    if (!m_calibrating)
        return;
    m_calibrating = false;
    m_calibrationStopTimer->stop();
    // The outcome is the first key's tracker's to tell: it answers the stop
    // on the engine thread with the new table to write or with
    // slotCalibrationFailed, which arrive here queued. Until then no outcome
    // is shown, so a failed capture never shows COMPLETE first.
    m_stopAwaitingAnswer = true;
    emit signalCalibrationChanged();
    emit signalStopCalibration();
}

void PedalCalibration::slotCalibrationFailed()
{
    // The trackers fail only a capture they were asked to stop.
    if (!m_stopAwaitingAnswer)
        return;
    showOutcome(Outcome::Failed);
    showTableInUse();
}

void PedalCalibration::showOutcome(Outcome outcome)
{
    m_stopAwaitingAnswer = false;
    m_outcome = outcome;
    emit signalCalibrationChanged();
    m_completeHideTimer->start(kCompleteShownMs);
}

void PedalCalibration::slotHideComplete()
{
    m_outcome = Outcome::None;
    emit signalCalibrationChanged();
}

void PedalCalibration::slotResetCalibration()
{
    m_calibrationValues.clear();
    for (int value = 0; value < 127; ++value)
        m_calibrationValues.append(value);
    m_curveIsLinear = true;
    emit signalCurveChanged();
    emit signalResetCalibration();
}

void PedalCalibration::slotSetLiveValue(int val)
{
    m_livePedalValue = val;
    emit signalLivePedalValue(val);
    if (!m_calibrating)
        return;
    const auto at = std::lower_bound(m_calibrationValues.begin(), m_calibrationValues.end(), val);
    if (at != m_calibrationValues.end() && *at == val)
        return;
    m_calibrationValues.insert(at, val);
    emit signalCurveChanged();
}

void PedalCalibration::showTableInUse()
{
    m_calibrationValues = distinctValuesOf(m_pedalTableInUse);
    m_curveIsLinear = false;
    emit signalCurveChanged();
}
