// The pedal page: a view of the pedal calibration (PedalCalibration). START
// and RESET CALIBRATION go to the calibration once; the page shows whether
// a calibration runs and its outcome, the first tracker's live value and
// the curve, drawn on the calibration view.

#include "settings/PedalCalibration.h"
#include "settings/Settings.h"
#include "settings/TableInerface.h"

namespace {

const QString kCompleteText = QStringLiteral("COMPLETE");
const QString kFailedText = QStringLiteral("FAILED");

// Width of the square the curve is drawn in, in pixels.
constexpr double kCurveSpan = 109.0;

} // namespace

void Settings::slotStartCalibration()
{
    m_calibration.slotStartCalibration();
}

void Settings::slotResetCalibration()
{
    m_calibration.slotResetCalibration();
}

void Settings::showCalibrationLabels()
{
    if (!isPageBuilt(Ui_settingsForm::PedalPage))
        return;
    using Outcome = PedalCalibration::Outcome;
    const bool calibrating = m_calibration.isCalibrating();
    const Outcome outcome = m_calibration.outcome();
    m_ui->rockyourpedal->setVisible(calibrating);
    m_ui->pedal_arrow->setVisible(calibrating);
    if (outcome != Outcome::None)
        m_ui->calibrationcomplete->setText(outcome == Outcome::Complete ? kCompleteText
                                                                        : kFailedText);
    m_ui->calibrationcomplete->setVisible(outcome != Outcome::None);
}

void Settings::showLivePedalValue(int value)
{
    // The slider's range shows values above 127 as 127. Its change signal
    // reaches slotValueChanged, which leaves this slider alone.
    if (isPageBuilt(Ui_settingsForm::PedalPage))
        m_ui->livepedalvalue->setValue(value);
}

void Settings::showCalibrationCurve()
{
    // Until the pedal page is built the curve waits for the view.
    if (!m_calibrationView)
        return;
    if (m_calibration.isCurveLinear()) {
        m_calibrationView->slotClearTable();
        m_calibrationView->slotDrawLinear();
        return;
    }
    drawCalibrationValues();
}

void Settings::drawCalibrationValues()
{
    m_calibrationView->slotClearTable();
    const QList<int> &values = m_calibration.calibrationCurve();
    const qsizetype n = values.size();
    if (n < 2)
        return;
    const double width = kCurveSpan / double(n);
    for (qsizetype i = 1; i < n; ++i) {
        m_calibrationView->slotDrawTable(float(double(i) / double(n)),
                                         float(values[i] / 127.0), float(width));
    }
}
