/*
 * Tests of the device manager's command queue on the manual clock. A mode change queues a sequence
 * of system-exclusive commands that leave one every 100 ms, settings wait behind it, and a tick
 * that finds nothing left stops the timer. Queue builds the manager beside a simulated device in
 * the in-process MIDI world. Its advance steps the clock one millisecond at a time and sets the
 * device's time stamp first, so each recorded command carries the tick it left on. The tests check
 * order, send times, replacing a sequence, the calibration signals, and dropping commands when no
 * device is present.
 */
#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "device/MidiDeviceManager.h"
#include "sysex/SysExCommands.h"

#include "LogCapture.h"
#include "SimulatedDevice.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>

using namespace sysex;

namespace {

QByteArray bytesOf(const unsigned char *message)
{
    // The copy runs to sysex_command_length, so it holds exactly one command, however long the
    // array behind the pointer is.
    return QByteArray(reinterpret_cast<const char *>(message), sysex_command_length(message));
}

struct Queue
{
    InProcessMidiServices services;
    ManualTimerService time;
    MidiDeviceManager manager{services, EngineServices::singleThreaded(time)};
    SimulatedDevice device{services};
    // The device stamps what it hears on the delivery thread, which must not
    // read the manual clock: it reads the clock's time as last set here.
    std::atomic<qint64> deviceTime{0};

    // Passing false leaves the device out, so the manager finds no destination to send to.
    explicit Queue(bool plugged = true)
    {
        device.setClock([this] { return deviceTime.load(); });
        if (plugged) {
            // Plugging in causes start-up traffic. settle lets it arrive, and clearRecords then
            // empties the records, so a test sees only the commands it caused.
            device.plug();
            settle();
            device.clearRecords();
        }
    }
    ~Queue() { device.unplug(); }

    void settle()
    {
        // Repeated rounds let deliveries that post events, and whatever those events send in turn,
        // finish before the test looks.
        for (int i = 0; i < 3; ++i) {
            services.waitForDeliveries();
            QCoreApplication::processEvents();
        }
    }
    // Moves the clock on a millisecond at a time, letting what was sent
    // arrive before the clock moves again, so the device's time stamps are
    // the send times.
    void advance(qint64 ms)
    {
        for (qint64 i = 0; i < ms; ++i) {
            // Set first: what the timers send as the clock moves reaches
            // the device at once.
            deviceTime = time.elapsedMs() + 1;
            time.advance(1);
            settle();
        }
    }
    QList<QByteArray> sentCommands() const
    {
        QList<QByteArray> out;
        for (const SimulatedDevice::Message &m : device.commands())
            out.append(m.bytes);
        return out;
    }
    QList<qint64> sendTimes() const
    {
        QList<qint64> out;
        for (const SimulatedDevice::Message &m : device.commands())
            out.append(m.timeMs);
        return out;
    }
};

const QList<QByteArray> &hostedSequence()
{
    // Built once and shared by the hosted data row and the replacement test.
    static const QList<QByteArray> sequence{
        bytesOf(_fw_scenechange_on_persist), bytesOf(_fw_nav_standalone_on_persist),
        bytesOf(_fw_tether_on), bytesOf(_fw_standalone_off), bytesOf(_fw_nav_standalone_off)};
    return sequence;
}

} // namespace

class CommandQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void sequencesLeaveInOrderOneEvery100ms_data()
    {
        QTest::addColumn<bool>("hosted");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("hosted") << true << hostedSequence();
        QTest::newRow("standalone")
            << false
            << QList<QByteArray>{bytesOf(_fw_tether_off), bytesOf(_fw_standalone_on),
                                 bytesOf(_fw_nav_standalone_on_persist),
                                 bytesOf(_fw_nav_standalone_on)};
    }
    void sequencesLeaveInOrderOneEvery100ms()
    {
        QFETCH(bool, hosted);
        QFETCH(QList<QByteArray>, expected);
        Queue q;
        q.manager.slotHostedOnOff(hosted);
        // 99 ms is one short of the first tick, so nothing has left yet.
        q.advance(99);
        QVERIFY(q.sentCommands().isEmpty());
        q.advance(1000);
        QCOMPARE(q.sentCommands(), expected);
        QList<qint64> times;
        for (int i = 1; i <= expected.size(); ++i)
            times.append(100 * i);
        QCOMPARE(q.sendTimes(), times);
        QCOMPARE(q.time.activeTimerCount(), 0); // the empty tick stopped the clock
    }

    void aNewSequenceReplacesTheOldOneButKeepsPendingSettings()
    {
        Queue q;
        q.manager.slotHostedOnOff(false);
        q.manager.slotBackLightOnOff(true);
        q.advance(200); // two of four sent; the backlight still waits
        // The hosted sequence replaces the two standalone commands not yet sent. The result is the
        // two already sent, then the whole hosted sequence, then the backlight setting, which kept
        // its place behind the sequence.
        q.manager.slotHostedOnOff(true);
        q.advance(1000);
        QList<QByteArray> expected{bytesOf(_fw_tether_off), bytesOf(_fw_standalone_on)};
        expected += hostedSequence();
        expected.append(bytesOf(_backlight_on));
        QCOMPARE(q.sentCommands(), expected);
    }

    void settingsAppendWithoutRestartingTheClock()
    {
        Queue q;
        q.manager.slotBackLightOnOff(true);
        // At 50 ms the first tick is still pending. Appending settings does not restart it, so the
        // sends land at 100, 200 and 300, not at 150.
        q.advance(50);
        q.manager.slotBackLightOnOff(false);
        q.manager.slotSceneChangeOnOff(false);
        q.advance(1000);
        QCOMPARE(q.sentCommands(),
                 (QList<QByteArray>{bytesOf(_backlight_on), bytesOf(_backlight_off),
                                    bytesOf(_fw_scenechange_off_persist)}));
        QCOMPARE(q.sendTimes(), (QList<qint64>{100, 200, 300}));
    }

    void theTetherReportsTheCalibrationOnce()
    {
        Queue q;
        QSignalSpy started(&q.manager, &MidiDeviceManager::signalStartStandaloneCalibration);
        QSignalSpy stopped(&q.manager, &MidiDeviceManager::signalStopStandaloneCalibration);
        q.manager.slotTetherOnOffInStandalone(true);
        // The start signal comes from the call itself, before any command leaves.
        QCOMPARE(started.size(), 1); // at once
        QCOMPARE(q.manager.calibrationState(), QString("start"));
        q.advance(300);
        QCOMPARE(q.sentCommands(),
                 (QList<QByteArray>{bytesOf(_fw_tether_on), bytesOf(_fw_nav_tether_on),
                                    bytesOf(_fw_standalone_off)}));
        QCOMPARE(started.size(), 1);
        // The three tether commands left at 100, 200 and 300. The tick at 400 finds the queue
        // empty, signals start a second time and marks the calibration complete.
        q.advance(100); // the empty tick
        QCOMPARE(started.size(), 2);
        QCOMPARE(q.manager.calibrationState(), QString("complete"));

        // A later setting's empty tick does not start the calibration again.
        q.manager.slotBackLightOnOff(true);
        q.advance(500);
        QCOMPARE(started.size(), 2);

        q.manager.slotTetherOnOffInStandalone(false);
        // Stopping signals nothing on the call. The three commands take 300 ms and the empty tick
        // comes at 400, which is when stopped fires.
        QCOMPARE(stopped.size(), 0);
        q.advance(400);
        QCOMPARE(stopped.size(), 1);
        // The first four sent are the three tether-on commands and the backlight.
        QCOMPARE(q.sentCommands().mid(4),
                 (QList<QByteArray>{bytesOf(_fw_tether_off), bytesOf(_fw_nav_tether_off),
                                    bytesOf(_fw_standalone_on)}));
    }

    void withoutADeviceEachCommandIsDroppedWithOneWarning()
    {
        Queue q(false);
        q.manager.slotBackLightOnOff(true);
        q.manager.slotBackLightOnOff(false);
        LogCapture log;
        q.advance(300);
        // Two commands were queued, yet this message appears exactly once during the 300 ms. Both
        // the queue and its timer end empty.
        QCOMPARE(log.count("WARNING: Send SysEx Matching Destination: \"TRCOM Port 1\" NOT Found."),
                 1);
        QCOMPARE(q.manager.pendingCommandCount(), 0);
        QCOMPARE(q.time.activeTimerCount(), 0);
    }
};

QTEST_GUILESS_MAIN(CommandQueueTest)
#include "tst_commandqueue.moc"
