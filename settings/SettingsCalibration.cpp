// The pedal page: the pedal table file and the calibration flow with its
// view.
//
// START asks the user to rock the pedal for five seconds while every pedal
// tracker captures the distinct readings; the first key's tracker reports
// each reading here, where the distinct ones are drawn as a curve. Then the
// trackers keep the sorted capture as their table and the first key's asks
// for the file to be written, or, when the capture cannot be a table, keep
// the table they had and the page says FAILED. In standalone mode the
// device must first be tethered: START and the end of the five seconds only
// ask the device manager, whose reports run the display.

#include "settings/Settings.h"

#include "core/JsonFile.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "hosted/Pedal.h"
#include "settings/PedalTableFile.h"
#include "settings/SettingsLog.h"
#include "settings/TableInerface.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

const QString kCompleteText = QStringLiteral("COMPLETE");
const QString kFailedText = QStringLiteral("FAILED");

// Width of the square the curve is drawn in, in pixels.
constexpr double kCurveSpan = 109.0;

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

void Settings::createCalibrationTimers(const EngineServices &services)
{
    // One timer each, restarted when armed: a second START moves the end of
    // the calibration instead of adding another one.
    m_calibrationStopTimer = services.time->createTimer(this);
    m_calibrationStopTimer->setSingleShot(true);
    connect(m_calibrationStopTimer, &EngineTimer::timeout, this, &Settings::slotStopCalibration);
    m_completeHideTimer = services.time->createTimer(this);
    m_completeHideTimer->setSingleShot(true);
    connect(m_completeHideTimer, &EngineTimer::timeout, this, &Settings::slotHideComplete);
}

void Settings::showCalibrationLabels()
{
    if (!isPageBuilt(Ui_settingsForm::PedalPage))
        return;
    m_ui->rockyourpedal->setVisible(m_calibrating);
    m_ui->pedal_arrow->setVisible(m_calibrating);
    if (m_calibrationNote != CalibrationNote::None)
        m_ui->calibrationcomplete->setText(
            m_calibrationNote == CalibrationNote::Complete ? kCompleteText : kFailedText);
    m_ui->calibrationcomplete->setVisible(m_calibrationNote != CalibrationNote::None);
}

// ---- the table file

void Settings::slotLoadTableOnStartup()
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
                   .arg(Pedal::maxTableLength);
        showTableInUse();
    };
    const qint64 fileSize = QFileInfo(PedalTableFile::path()).size();
    if (fileSize > Pedal::maxTableLength)
        return refuse(fileSize);
    const std::optional<QByteArray> table = PedalTableFile::read();
    if (table && table->size() > Pedal::maxTableLength)
        return refuse(table->size());
    if (table) {
        m_pedalTableInUse = *table;
        emit signalInitPedalTable(*table);
    }
    showTableInUse();
}

void Settings::slotWritePedalTableToDisk(QByteArray tableByteArray)
{
    qCDebug(lcSettings) << "write pedal table to disk" << tableByteArray.size();
    // The trackers hold this table from now on, whether or not the file
    // takes it. They never send an empty one: a tracker without a table
    // sends the linear one.
    m_pedalTableInUse = tableByteArray;
    PedalTableFile::write(m_pedalTableInUse);
}

// ---- the calibration

void Settings::slotStartCalibration()
{
    if (currentMode() == trevasko::kStandaloneMode) {
        emit signalTetherOnOffInStandalone(true);
        return;
    }
    beginCalibrationDisplay();
}

void Settings::slotStopCalibration()
{
    if (currentMode() == trevasko::kStandaloneMode) {
        emit signalTetherOnOffInStandalone(false);
        return;
    }
    endCalibrationDisplay();
}

void Settings::slotStartCalibrationStandAlone()
{
    beginCalibrationDisplay();
}

void Settings::slotStopCalibrationStandAlone()
{
    endCalibrationDisplay();
}

void Settings::beginCalibrationDisplay()
{
    m_calibrating = true;
    m_calibrationValues.clear();
    m_calibrationStopTimer->start(kCalibrationMs);
    m_completeHideTimer->stop();
    m_curveIsLinear = false;
    m_calibrationNote = CalibrationNote::None;
    showCalibrationLabels();
    emit signalStartCalibration();
}

void Settings::endCalibrationDisplay()
{
    // The device manager may report the release again later; a calibration
    // that is not running has nothing to end.
    if (!m_calibrating)
        return;
    m_calibrating = false;
    m_calibrationStopTimer->stop();
    m_calibrationNote = CalibrationNote::Complete;
    showCalibrationLabels();
    // The first key's tracker answers at once: with the write of the new
    // table, or with slotCalibrationFailed.
    emit signalStopCalibration();
    m_completeHideTimer->start(kCompleteShownMs);
}

void Settings::slotCalibrationFailed()
{
    m_calibrationNote = CalibrationNote::Failed;
    showCalibrationLabels();
    showTableInUse();
}

void Settings::slotHideComplete()
{
    m_calibrationNote = CalibrationNote::None;
    showCalibrationLabels();
}

void Settings::slotResetCalibration()
{
    m_calibrationValues.clear();
    for (int value = 0; value < 127; ++value)
        m_calibrationValues.append(value);
    m_curveIsLinear = true;
    if (m_calibrationView) {
        m_calibrationView->slotClearTable();
        m_calibrationView->slotDrawLinear();
    }
    emit signalResetCalibration();
}

void Settings::slotSetLiveValue(int val)
{
    // The slider's range shows values above 127 as 127. Its change signal
    // reaches slotValueChanged, which leaves this slider alone.
    m_livePedalValue = val;
    if (isPageBuilt(Ui_settingsForm::PedalPage))
        m_ui->livepedalvalue->setValue(val);
    if (!m_calibrating)
        return;
    const auto at = std::lower_bound(m_calibrationValues.begin(), m_calibrationValues.end(), val);
    if (at != m_calibrationValues.end() && *at == val)
        return;
    m_calibrationValues.insert(at, val);
    drawCalibrationValues();
}

// ---- the view

void Settings::showTableInUse()
{
    m_calibrationValues = distinctValuesOf(m_pedalTableInUse);
    m_curveIsLinear = false;
    drawCalibrationValues();
}

void Settings::drawCalibrationValues()
{
    // Until the pedal page is built the values wait for the view.
    if (!m_calibrationView)
        return;
    m_calibrationView->slotClearTable();
    const qsizetype n = m_calibrationValues.size();
    if (n < 2)
        return;
    const double width = kCurveSpan / double(n);
    for (qsizetype i = 1; i < n; ++i) {
        m_calibrationView->slotDrawTable(float(double(i) / double(n)),
                                         float(m_calibrationValues[i] / 127.0), float(width));
    }
}
