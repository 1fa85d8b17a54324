// Sending every setting to the key cookers, the nav cooker and the device
// manager. The values are read from the window's widgets, which recall and
// every edit keep equal to the settings document.

#include "settings/Settings.h"

#include "core/SystemNames.h"

void Settings::slotEmitAllSettings()
{
    using Form = Ui_settingsForm;
    for (int key = 0; key < Form::keyCount; ++key) {
        QSpinBox *const *row = ui.keySettings[key];
        emit signalSetKeyOnThresh(key, row[Form::OnThresh]->value());
        emit signalSetKeyOffThresh(key, row[Form::OffThresh]->value());
        emit signalSetKeyYDeadZone(key, row[Form::YDead]->value());
        emit signalSetKeyXDeadZone(key, row[Form::XDead]->value());
        emit signalSetKeyYAccel(key, row[Form::YAccel]->value());
        emit signalSetKeyXAccel(key, row[Form::XAccel]->value());
    }

    emit signalSetNavNorthOnThresh(ui.navOnThresh[Form::North]->value());
    emit signalSetNavNorthOffThresh(ui.navOffThresh[Form::North]->value());
    emit signalSetNavSouthOnThresh(ui.navOnThresh[Form::South]->value());
    emit signalSetNavSouthOffThresh(ui.navOffThresh[Form::South]->value());
    emit signalSetNavEastOnThresh(ui.navOnThresh[Form::East]->value());
    emit signalSetNavEastOffThresh(ui.navOffThresh[Form::East]->value());
    emit signalSetNavWestOnThresh(ui.navOnThresh[Form::West]->value());
    emit signalSetNavWestOffThresh(ui.navOffThresh[Form::West]->value());
    emit signalSetNavYIncAccel(ui.nav_settings_yaccel->value());

    emit signalSetGlobalGain(float(ui.global_gain_slider->value() * 0.01));

    int keySafety = 0;
    if (ui.multiplekeymode->isChecked())
        keySafety = 2;
    else if (ui.adjacentkeymode->isChecked())
        keySafety = 1;
    emit signalSetKeySafetyMode(keySafety);

    // Scene changing is a standalone feature; in hosted mode the nav pad's
    // east and west step the setlist instead.
    if (mode == trevasko::kStandaloneMode)
        emit signalSetSceneChanging(ui.scenechange_enable->isChecked());
    emit signalSetBacklight(ui.backlighting_enable->isChecked());
    emit signalSetSensorResponse(ui.sensorresponse_checkbox->isChecked() ? 1 : 0);
}
