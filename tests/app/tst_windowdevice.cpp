// The main window and a simulated device in the in-process MIDI world: the
// device's reply, the connection status as it comes and goes, and Send To
// Trevasko with its two images.

#include "app/AppLook.h"
#include "core/JsonWriter.h"
#include "device/SysExComposer.h"

#include "MainWindowFixture.h"

// Drives the main window against a simulated device in the in-process MIDI world. Each test builds
// an Editor and gives the device its query reply before calling start and plug. It lets events
// settle, then reads results through the probe or through what the device recorded. One test plugs
// and unplugs the device and follows the label, the about panel and the firmware action. The send
// tests fill setlist slots, call the update slot and check the two SysEx images the device
// receives.
class TestWindowDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    void replyHasTheLengthTheDeviceSends()
    {
        // The reply is built from kBuild and kVersion and must match the simulated device's reply
        // length, since every other test installs it as the device's query reply.
        QCOMPARE(identityPacket(kBuild, kVersion).size(), SimulatedDevice::kReplyLength);
    }

    void connectedStatusFollowsTheDevice()
    {
        // The firmware file carries the same build and version as the reply, so the expected and
        // found versions agree and no out-of-date box or dimmer appears.
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        // Before the device is plugged, firmware update is unavailable.
        QVERIFY(!p.firmwareAction()->isEnabled());

        editor.device.plug();
        editor.settle();
        QCOMPARE(p.ui().connectedLabel->text(), QStringLiteral("TREVASKO CONNECTED"));
        QCOMPARE(p.ui().connectedLabel->geometry(), QRect(553, 81, 138, 22));
        QCOMPARE(p.ui().connectedLabel->toolTip(), QStringLiteral("\\(^-^)/"));
        QCOMPARE(p.about().expected->text(), QStringLiteral("2.1.7 67"));
        QCOMPARE(p.about().found->text(), QStringLiteral("2.1.7 67"));
        QVERIFY(p.firmwareAction()->isEnabled());
        // The same build as the file: no box.
        QVERIFY(!p.outOfDateBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());

        editor.device.unplug();
        editor.settle();
        QCOMPARE(p.ui().connectedLabel->text(), QStringLiteral("TREVASKO NOT CONNECTED"));
        QCOMPARE(p.about().found->text(), QStringLiteral("Not Connected"));
        QVERIFY(!p.firmwareAction()->isEnabled());
        // After unplugging, the last build heard is still held, even though the label and about
        // panel show no connection.
        QCOMPARE(p.connectedBuild(), kBuild);
    }

    void sendToTrevaskoSendsTwoImages()
    {
        Editor editor;
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
        editor.device.plug();
        editor.settle();
        // Clearing the records drops the plug-time exchange, so images() counts only what the
        // update slot sends.
        editor.device.clearRecords();
        // Slots 2 and 5 name the presets 3 and 1, chosen in the setlist
        // window.
        editor.setlist()->slotShowSetlist();
        auto *slot2 = editor.window->findChild<QComboBox *>(QStringLiteral("setlistmenu2"));
        auto *slot5 = editor.window->findChild<QComboBox *>(QStringLiteral("setlistmenu5"));
        QVERIFY(slot2 && slot5);
        slot2->setCurrentIndex(4);
        slot5->setCurrentIndex(2);
        // Only slots given a preset enter the setlist map; the two set here give a size of 2.
        QCOMPARE(editor.setlist()->getSetlistMap().size(), 2);

        editor.window.app()->slotUpdatePresets();
        editor.settle();
        const QList<SimulatedDevice::Message> images = editor.device.images();
        // One image holds the presets and the second the settings, as the next test shows by
        // checking images.at(1).
        QCOMPARE(images.size(), 2);
        for (const SimulatedDevice::Message &image : images) {
            QCOMPARE(image.port, 1);
            // Each image is one whole SysEx message, opened by 0xF0 and closed by 0xF7.
            QCOMPARE(quint8(image.bytes.front()), quint8(0xF0));
            QCOMPARE(quint8(image.bytes.back()), quint8(0xF7));
        }
    }

    void sendToTrevaskoSendsTheSettingsDocument()
    {
        Editor editor;
        const QVariantMap document{{"Global", QVariantMap{{"backlighting_enable", false},
                                                          {"global_gain", 2.0},
                                                          {"key1_settings_onthresh", 40}}},
                                   {"Other", 1}};
        // The settings file is written before start, so the editor loads this document rather than
        // the bundle's default.
        QFile file(editor.bundle.presetsPath("settings.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JsonWriter().serialize(document));
        file.close();
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
        editor.device.plug();
        editor.settle();
        editor.device.clearRecords();
        editor.setlist()->slotShowSetlist();
        auto *slot2 = editor.window->findChild<QComboBox *>(QStringLiteral("setlistmenu2"));
        QVERIFY(slot2);
        slot2->setCurrentIndex(4); // preset 3

        editor.window.app()->slotUpdatePresets();
        editor.settle();
        const QList<SimulatedDevice::Message> images = editor.device.images();
        QCOMPARE(images.size(), 2);
        const QList<QVariantMap> presets{editor.probe->library().getPresetMap(3)};
        const QByteArray expected =
            SysExComposer::buildImages(SysExComposer::composeStatements(presets, document))
                .settings;
        QCOMPARE(images.at(1).bytes, expected);
        // This shows the settings image depends on the document, so the comparison above cannot
        // pass if the document is ignored.
        QVERIFY(expected !=
                SysExComposer::buildImages(SysExComposer::composeStatements(presets, {})).settings);
    }
};

QTEST_MAIN(TestWindowDevice)
#include "tst_windowdevice.moc"
