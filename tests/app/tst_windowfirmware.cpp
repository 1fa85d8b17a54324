// The firmware flow of the main window with a simulated device in the
// in-process MIDI world: the out-of-date box, the update from it and from the
// Hardware menu, its progress and completion, and refusals and failures with
// the boxes and menus they leave.

#include "device/SysExComposer.h"

#include "SharedWindowTest.h"

// Most functions share the window, on the firmware file of kBuild.
class TestWindowFirmware : public SharedWindowTest
{
    Q_OBJECT

public:
    // Hands the shared window the firmware file of kBuild and kVersion, so every shared function
    // checks the device's reported build against that file; functions that need no file build an
    // Editor of their own instead.
    TestWindowFirmware()
        : SharedWindowTest(firmwareFile(kBuild, kVersion))
    {}

private slots:
    // Build 66 differs from the file's build, so plugging in opens the out-of-date box. Each label
    // reads "version build": expected from the file, found from the device's identity reply.
    // CANCEL takes down both the box and its dimmer.
    void anotherBuildOpensTheOutOfDateBox()
    {
        Editor &editor = shared.get();
        // The reply is set before plug() so that the identity the window asks for on connection
        // already reports build 66.
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();

        QVERIFY(p.outOfDateBox()->isVisible());
        QVERIFY(editor.isOnTop(p.outOfDateBox()));
        QCOMPARE(p.outOfDate().expected->text(), QStringLiteral("2.1.7 67"));
        QCOMPARE(p.outOfDate().found->text(), QStringLiteral("2.0.0 66"));
        QTest::mouseClick(p.outOfDate().cancel, Qt::LeftButton);
        QVERIFY(!p.outOfDateBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
    }

    void firmwareUpdateRunsToCompletion()
    {
        const QByteArray firmware = firmwareFile(kBuild, kVersion);
        Editor &editor = shared.get();
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        // With 256-byte sysex chunks the transfer is sent in pieces, so the progress bar can move
        // through several values whose order is checked below.
        editor.midi.setSysexChunkSize(256);
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        QVERIFY(p.outOfDateBox()->isVisible());

        QList<int> values;
        QList<bool> menuEnabled;
        // The connection's context object: the lambda is disconnected when `listening` is
        // destroyed at the end of this function, so later functions on the shared window never
        // write into these dead lists.
        QObject listening;
        connect(p.progress().progressBar, &QProgressBar::valueChanged, &listening, [&](int value) {
            values.append(value);
            menuEnabled.append(p.menuBar()->isEnabled());
        });
        // Everything after the click is asserted with no settle, so these checks rely on the whole
        // transfer, and the boxes it changes, finishing inside the click.
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);

        QVERIFY(!values.isEmpty());
        // Progress counts bytes sent, so the last value equals the firmware's byte count, which is
        // also the bar's maximum.
        QCOMPARE(values.last(), int(firmware.size()));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        // Each recorded step saw the menu bar disabled, so the menus are not usable at any point
        // of the transfer.
        QVERIFY(!menuEnabled.contains(true));
        QCOMPARE(p.progress().progressBar->maximum(), int(firmware.size()));
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(p.completeBox()->isVisible());
        QVERIFY(editor.isOnTop(p.completeBox()));
        QVERIFY(p.dimmer()->isVisible());
        // The menus rest while the completion box is up.
        QVERIFY(!p.menuBar()->isEnabled());
        editor.settle();
        // After settling, the device has received the firmware either as images or as raw sysex
        // messages; either one counts.
        QVERIFY(editor.device.images().size() + editor.device.sysexMessages().size() > 0);

        QTest::mouseClick(p.completeBox()->findChild<QAbstractButton *>("ok"), Qt::LeftButton);
        QVERIFY(!p.completeBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    // The slot takes the bytes still to send and shows length minus that. For length L: L gives 0,
    // L - 400 gives 400, and 0 gives L. It also closes the progress box, opens the completion box
    // and logs a debug line, declared as expected here.
    void progressFollowsTheBytesLeft()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        const int length = editor.window.app()->findChild<SysExComposer *>()->firmwareLength();
        QCOMPARE(length, int(firmwareFile(kBuild, kVersion).size()));
        QProgressBar *bar = p.progress().progressBar;
        // The box is shown directly, with no update started, so the range is set by hand to the
        // length the composer reports.
        bar->setRange(0, length);
        p.progressBox()->show();

        QList<int> values;
        for (int bytesLeft : {length, length - 400}) {
            editor.window.app()->slotUpdateFwProgressBar(bytesLeft);
            values << bar->value();
        }
        QVERIFY(p.progressBox()->isVisible());
        QTest::ignoreMessage(QtDebugMsg, "fw update complete;");
        editor.window.app()->slotUpdateFwProgressBar(0);
        values << bar->value();
        QCOMPARE(values, (QList<int>{0, 400, length}));
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(p.completeBox()->isVisible());
    }

    void failedFirmwareUpdateClosesTheProgressBox()
    {
        Editor &editor = shared.get();
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        // The in-process MIDI world will fail the sysex send at byte 1000. The expected warning is
        // declared, and the window must end fully at rest: no progress box, no completion box, no
        // dimmer, menus enabled.
        editor.midi.setSysexFailAtByte(1000);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: firmware update failed"));
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(!p.completeBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    void firmwareUpdateFromTheHardwareMenu()
    {
        const QByteArray firmware = firmwareFile(kBuild, kVersion);
        Editor &editor = shared.get();
        // The device matches the file, so no out-of-date box opens and the update has to start
        // from the Hardware menu's action instead.
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();

        p.firmwareAction()->trigger();
        QWidget *updateBox =
            editor.window->findChild<QWidget *>(QStringLiteral("UpdateFirmwareForm"));
        QVERIFY(updateBox->isVisible());
        QVERIFY(editor.isOnTop(updateBox));
        QTest::mouseClick(updateBox->findChild<QAbstractButton *>(QStringLiteral("update")),
                          Qt::LeftButton);
        QVERIFY(!updateBox->isVisible());
        QCOMPARE(p.progress().progressBar->value(), int(firmware.size()));
        QVERIFY(p.completeBox()->isVisible());
        QVERIFY(p.dimmer()->isVisible());
    }

    // Nothing is plugged in this function. The slot is called directly, must log a refusal, and
    // must not open the progress box.
    void firmwareUpdateRefusedWithoutDevice()
    {
        Editor &editor = shared.get();
        MainWindowProbe &p = *editor.probe;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: firmware update refused"));
        editor.window.app()->slotUpdateFirmware();
        QVERIFY(!p.progressBox()->isVisible());
    }

    // The update form is opened while the device is present, then the device goes away. UPDATE is
    // refused, and the form must close without leaving a dimmer or disabled menus.
    void updateBoxRefusedAfterUnplugReleasesTheForm()
    {
        Editor &editor = shared.get();
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        p.firmwareAction()->trigger();
        QWidget *updateBox =
            editor.window->findChild<QWidget *>(QStringLiteral("UpdateFirmwareForm"));
        QVERIFY(updateBox->isVisible());

        // The box was opened while the device was there.
        editor.device.unplug();
        editor.settle();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: firmware update refused"));
        QTest::mouseClick(updateBox->findChild<QAbstractButton *>(QStringLiteral("update")),
                          Qt::LeftButton);
        QVERIFY(!updateBox->isVisible());
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
        // Whatever sits under SAVE AS's centre must be SAVE AS itself, so no leftover overlay
        // still covers the form.
        QCOMPARE(editor.window->centralWidget()->childAt(p.ui().saveas->mapTo(
                     editor.window->centralWidget(), p.ui().saveas->rect().center())),
                 p.ui().saveas);

        // From the out-of-date box the refusal leaves that box up for CANCEL.
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.device.plug();
        editor.settle();
        QVERIFY(p.outOfDateBox()->isVisible());
        editor.device.unplug();
        editor.settle();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: firmware update refused"));
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);
        QVERIFY(p.outOfDateBox()->isVisible());
        QVERIFY(p.dimmer()->isVisible());
    }

    // Set before start() so the first identity exchange already reports build 66. With no firmware
    // file there is nothing to compare against: the build is shown as connected and found, and no
    // out-of-date box opens.
    void withoutAFirmwareFileNoBuildIsOutOfDate()
    {
        // A window of its own: the shared one has read a firmware file.
        Editor editor;
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        QCOMPARE(p.ui().connectedLabel->text(), QStringLiteral("TREVASKO CONNECTED"));
        QCOMPARE(p.about().found->text(), QStringLiteral("2.0.0 66"));
        QVERIFY(!p.outOfDateBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    void replugDuringATransferLeavesNoBoxWithoutItsDimmer()
    {
        Editor &editor = shared.get();
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        // Small chunks at 20000 bytes per second keep the transfer going long enough for the
        // handler below to act in the middle of it.
        editor.midi.setSysexChunkSize(64);
        editor.midi.setSysexBytesPerSecond(20000);
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        QVERIFY(p.outOfDateBox()->isVisible());

        // Out and in again quickly, once the transfer is under way.
        bool replugged = false;
        QObject listening;
        connect(p.progress().progressBar, &QProgressBar::valueChanged, &listening, [&](int value) {
            // Value 0 is the bar at the start, before any byte has gone out. The flag makes the
            // unplug and replug happen exactly once, on the first real progress step.
            if (replugged || value == 0)
                return;
            replugged = true;
            editor.device.unplug();
            editor.device.plug();
        });
        // The replug breaks the transfer, so a failure warning is expected.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WARNING: firmware update failed"));
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);
        editor.settle();
        QVERIFY(replugged);
        QVERIFY(!p.progressBox()->isVisible());
        // The device came back with the old build: the box asks again, over
        // its dimmer, with the menus at rest.
        QVERIFY(p.outOfDateBox()->isVisible());
        QVERIFY(p.dimmer()->isVisible());
        QVERIFY(editor.isOnTop(p.outOfDateBox()));
        QVERIFY(!p.menuBar()->isEnabled());
        QTest::mouseClick(p.outOfDate().cancel, Qt::LeftButton);
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }
};

// Generates main(), which creates the application and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestWindowFirmware)
#include "tst_windowfirmware.moc"
