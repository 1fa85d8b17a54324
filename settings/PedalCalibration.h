#pragma once

#include "core/EngineServices.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <optional>

class EngineTimer;
class SettingsDocument;

// The expression pedal's calibration and its table file, free of widgets
// (Qt Core only): START has every pedal tracker capture the distinct
// readings for five seconds on the services' clock, then the trackers keep
// the sorted capture as their table and the first key's has the file
// written, or, when the capture cannot be a table, keep the table they had
// and the calibration ends FAILED. The outcome stays up five seconds. In
// standalone mode the device must first be tethered: START and the end of
// the five seconds only ask the device manager, whose reports run the
// calibration. RESET returns every tracker to the linear table.
//
// It holds everything the pedal page shows besides its fields (whether a
// calibration runs, its outcome, the curve, the last live value) and says
// when that changes: the page, built whenever it is first shown, shows
// what it holds then and follows it.
//
// The first key's tracker reports its live values, its table writes and its
// failed captures here; every tracker hears the start, the stop, the reset
// and the table from the file. This object lives on the GUI thread and the
// trackers on the engine thread, so their reports arrive queued: the
// outcome is set when the first key's tracker answers the stop, not when
// the stop is sent.
class PedalCalibration : public QObject
{
    Q_OBJECT
public:
    // How long a calibration collects, and how long its outcome stays up
    // after it.
    static constexpr int kCalibrationMs = 5000;
    static constexpr int kCompleteShownMs = 5000;

    // A calibration's last word on the pedal page: none, COMPLETE or FAILED.
    enum class Outcome { None, Complete, Failed };

    // The document's mode decides whether the device is tethered first; the
    // services' clock times the calibration and its outcome.
    PedalCalibration(const SettingsDocument &document, const EngineServices &services,
                     QObject *parent = nullptr);

    bool isCalibrating() const { return m_calibrating; }
    // None from START until the first key's tracker has answered the stop.
    Outcome outcome() const { return m_outcome; }
    // What the page draws: the distinct live values of the running
    // calibration ascending, or the distinct values of the table the
    // trackers hold, ascending; after a reset 0 to 126, drawn as the
    // straight line (isCurveLinear).
    const QList<int> &calibrationCurve() const { return m_calibrationValues; }
    bool isCurveLinear() const { return m_curveIsLinear; }
    // The first tracker's last live value, none until it sent one.
    std::optional<int> livePedalValue() const { return m_livePedalValue; }
    // The bytes of the table the trackers hold, as read or last written.
    const QByteArray &pedalTableInUse() const { return m_pedalTableInUse; }

signals:
    // To every pedal tracker.
    void signalStartCalibration();
    void signalStopCalibration();
    void signalResetCalibration();
    void signalInitPedalTable(QByteArray table);
    // To the device manager, in standalone mode.
    void signalTetherOnOffInStandalone(bool onOff);

    // To the views: whether a calibration runs or its outcome changed; the
    // curve changed; a live value arrived.
    void signalCalibrationChanged();
    void signalCurveChanged();
    void signalLivePedalValue(int value);

public slots:
    // The table file, read once at start-up, and its write for the first
    // key's tracker.
    void slotLoadTableOnStartup();
    void slotWritePedalTableToDisk(QByteArray tableByteArray);

    // START, and the end of the five seconds: in standalone mode they ask
    // for the tether and its release.
    void slotStartCalibration();
    void slotStopCalibration();
    // The device manager's reports that the tether, or its release, is in
    // place.
    void slotStartCalibrationStandAlone();
    void slotStopCalibrationStandAlone();
    void slotHideComplete();
    void slotResetCalibration();
    // The first key's tracker: a live value, and a capture that could not
    // be a table.
    void slotSetLiveValue(int val);
    void slotCalibrationFailed();

private:
    void beginCalibration();
    void endCalibration();
    // The tracker's answer to a stop: the outcome, shown for
    // kCompleteShownMs.
    void showOutcome(Outcome outcome);
    void showTableInUse();

    const SettingsDocument &m_document;
    bool m_calibrating = false;
    QList<int> m_calibrationValues;
    QByteArray m_pedalTableInUse;
    bool m_curveIsLinear = false;
    Outcome m_outcome = Outcome::None;
    // A stop went to the trackers and the first key's has not answered yet.
    bool m_stopAwaitingAnswer = false;
    std::optional<int> m_livePedalValue;
    // One timer each, restarted when armed: a second START moves the end of
    // the calibration instead of adding another one.
    EngineTimer *m_calibrationStopTimer = nullptr;
    EngineTimer *m_completeHideTimer = nullptr;
};
