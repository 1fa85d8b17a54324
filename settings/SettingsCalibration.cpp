// The pedal page: the pedal table file and the calibration flow with its
// view. Until the calibration view is built the pedal trackers keep the
// linear table they start with, and the page shows the live pedal value
// only.

#include "settings/Settings.h"

void Settings::hideCalibrationLabels()
{
    ui.rockyourpedal->hide();
    ui.pedal_arrow->hide();
    ui.calibrationcomplete->hide();
}

void Settings::slotLoadTableOnStartup()
{}

void Settings::slotWritePedalTableToDisk(QByteArray tableByteArray)
{
    Q_UNUSED(tableByteArray);
}

void Settings::slotStartCalibration()
{}

void Settings::slotStopCalibration()
{}

void Settings::slotStartCalibrationStandAlone()
{}

void Settings::slotStopCalibrationStandAlone()
{}

void Settings::slotHideComplete()
{
    ui.calibrationcomplete->hide();
}

void Settings::slotResetCalibration()
{}

void Settings::slotSetLiveValue(int val)
{
    // The slider's range shows values above 127 as 127. Its change signal
    // reaches slotValueChanged, which leaves this slider alone.
    ui.livepedalvalue->setValue(val);
}
