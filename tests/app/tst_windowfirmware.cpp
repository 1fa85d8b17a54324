// The firmware flow of the main window with a simulated device in the
// in-process MIDI world: the out-of-date box, the update from it and from the
// Hardware menu, its progress and completion, and refusals and failures with
// the boxes and menus they leave.

#include "app/AppLook.h"

#include "MainWindowFixture.h"

class TestWindowFirmware : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    void anotherBuildOpensTheOutOfDateBox()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.start();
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
        Editor editor(firmware);
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.midi.setSysexChunkSize(256);
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        QVERIFY(p.outOfDateBox()->isVisible());

        QList<int> values;
        QList<bool> menuEnabled;
        connect(p.progress().progressBar, &QProgressBar::valueChanged, this, [&](int value) {
            values.append(value);
            menuEnabled.append(p.menuBar()->isEnabled());
        });
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);

        QVERIFY(!values.isEmpty());
        QCOMPARE(values.last(), int(firmware.size()));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(!menuEnabled.contains(true));
        QCOMPARE(p.progress().progressBar->maximum(), int(firmware.size()));
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(p.completeBox()->isVisible());
        QVERIFY(editor.isOnTop(p.completeBox()));
        QVERIFY(p.dimmer()->isVisible());
        // The menus rest while the completion box is up.
        QVERIFY(!p.menuBar()->isEnabled());
        editor.settle();
        QVERIFY(editor.device.images().size() + editor.device.sysexMessages().size() > 0);

        QTest::mouseClick(p.completeBox()->findChild<QAbstractButton *>("ok"), Qt::LeftButton);
        QVERIFY(!p.completeBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    void progressFollowsTheBytesLeft()
    {
        QByteArray firmware = identityPacket(kBuild, kVersion);
        QByteArray bulk(1000 - firmware.size(), '\0');
        bulk[0] = char(0xF0);
        bulk[bulk.size() - 1] = char(0xF7);
        firmware += bulk;
        Editor editor(firmware);
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QProgressBar *bar = p.progress().progressBar;
        bar->setRange(0, 1000);
        p.progressBox()->show();

        QList<int> values;
        for (int bytesLeft : {1000, 600}) {
            editor.window->slotUpdateFwProgressBar(bytesLeft);
            values << bar->value();
        }
        QVERIFY(p.progressBox()->isVisible());
        QTest::ignoreMessage(QtDebugMsg, "fw update complete;");
        editor.window->slotUpdateFwProgressBar(0);
        values << bar->value();
        QCOMPARE(values, (QList<int>{0, 400, 1000}));
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(p.completeBox()->isVisible());
    }

    void failedFirmwareUpdateClosesTheProgressBox()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        editor.midi.setSysexFailAtByte(1000);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update failed"));
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(!p.completeBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    void firmwareUpdateFromTheHardwareMenu()
    {
        const QByteArray firmware = firmwareFile(kBuild, kVersion);
        Editor editor(firmware);
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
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

    void firmwareUpdateRefusedWithoutDevice()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update refused"));
        editor.window->slotUpdateFirmware();
        QVERIFY(!p.progressBox()->isVisible());
    }

    void updateBoxRefusedAfterUnplugReleasesTheForm()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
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
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update refused"));
        QTest::mouseClick(updateBox->findChild<QAbstractButton *>(QStringLiteral("update")),
                          Qt::LeftButton);
        QVERIFY(!updateBox->isVisible());
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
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
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update refused"));
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);
        QVERIFY(p.outOfDateBox()->isVisible());
        QVERIFY(p.dimmer()->isVisible());
    }

    void withoutAFirmwareFileNoBuildIsOutOfDate()
    {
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
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.midi.setSysexChunkSize(64);
        editor.midi.setSysexBytesPerSecond(20000);
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        QVERIFY(p.outOfDateBox()->isVisible());

        // Out and in again quickly, once the transfer is under way.
        bool replugged = false;
        connect(p.progress().progressBar, &QProgressBar::valueChanged, this, [&](int value) {
            if (replugged || value == 0)
                return;
            replugged = true;
            editor.device.unplug();
            editor.device.plug();
        });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update failed"));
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

QTEST_MAIN(TestWindowFirmware)
#include "tst_windowfirmware.moc"
