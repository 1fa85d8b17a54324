// An external MIDI source, a second endpoint of the in-process MIDI world,
// drives a key's and the nav pad's source "MIDI A": the packet crosses the
// receive thread, the device manager and the input line, and takes the
// lines' one bounded hop onto the cookers' thread.

#include "SettingsFixture.h"
#include "ThreadTestMain.h"

#include "SimulatedDevice.h"
#include "device/MidiDeviceManager.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "settings/SettingsWiring.h"

#include <QComboBox>
#include <QSignalSpy>

#include <array>
#include <memory>

namespace {

struct InputPath
{
    SettingsFixture f;
    InProcessMidiServices services;
    // The manager is built from both the in-process MIDI services and the fixture's services, so
    // it is declared after f and services, which must exist first.
    MidiDeviceManager manager{services, f.services};
    // Ten key cookers, made in the constructor with indices 0 to 9; a test's keys[4] is the cooker
    // built with index 4.
    std::array<std::unique_ptr<DataCooker>, 10> keys;
    NavDataCooker nav{f.services};

    InputPath()
    {
        f.start("hosted");
        for (int i = 0; i < 10; ++i) {
            keys[size_t(i)] = std::make_unique<DataCooker>(i, f.services);
            SettingsWiring::connectKeyCooker(*f.engine, keys[size_t(i)].get());
        }
        SettingsWiring::connectNavCooker(*f.engine, &nav);
        SettingsWiring::connectDeviceManager(*f.engine, &manager);
        // Wiring comes first, so whatever the mode change sends reaches connected receivers;
        // settle() then lets its deliveries and queued events finish before a test starts.
        manager.slotSetMode("hosted");
        settle();
    }
    void settle()
    {
        // One round can leave events queued by the previous round's handlers, so three rounds of
        // waiting for deliveries, then processing events, let a packet's chain of hops complete.
        for (int i = 0; i < 3; ++i) {
            services.waitForDeliveries();
            QCoreApplication::processEvents();
        }
    }
    // The user sets a row up; the line takes it at the end of the save
    // countdown.
    void setUpRow(int line, const QString &device, int channel, const QString &type, int number)
    {
        Ui_settingsForm::MidiRow &row = f.form().midiRows[line];
        // Clicked only when unchecked, since a click on a checked box would turn the row off.
        if (!row.enable->isChecked())
            row.enable->click();
        // findText gives -1 for a name not in the menu, which leaves no device selected; the tests
        // check the name is listed before calling this.
        row.device->setCurrentIndex(row.device->findText(device));
        row.channel->setValue(channel);
        row.messagetype->setCurrentIndex(row.messagetype->findText(type));
        row.number->setValue(number);
        // Moves the fixture's manual clock past the save countdown, so the line takes the row
        // without real waiting.
        f.time.advance(501);
    }
};

} // namespace

class MidiInputPathTest : public QObject
{
    Q_OBJECT

private slots:
    void anExternalControlChangeReachesMidiA()
    {
        InputPath p;
        const MIDIEndpointRef synth = p.services.addExternalSource("Other Synth");
        p.settle();
        QComboBox *menu = p.f.form().midiRows[0].device;
        QVERIFY(menu->findText("Other Synth") >= 0);
        QVERIFY(!p.f.document->isSavePending()); // the refill stored nothing

        p.setUpRow(0, "Other Synth", 1, "CC", 7);
        // The number given here comes back as the second element of each emitted value list.
        p.keys[4]->slotSetSource("MIDI A", 2);
        p.nav.setModlineMode("modline");
        p.nav.slotSetSource("MIDI A", 0);
        QSignalSpy key(p.keys[4].get(), &DataCooker::signalTransformSource);
        QSignalSpy nav(&p.nav, &NavDataCooker::signalTransformSource);

        // Row 0 listens on channel 1, so only the second message reaches the receivers and each
        // spy records exactly one emission.
        p.services.injectFromSource(synth, QByteArray("\xB1\x07\x10", 3)); // channel 2
        p.services.injectFromSource(synth, QByteArray("\xB0\x07\x64", 3));
        p.settle();
        QCOMPARE(key.size(), 1);
        // Arguments in order: the value, the number set with slotSetSource, then the source name.
        QCOMPARE(key.at(0), (QVariantList{100, 2, QStringLiteral("MIDI A")}));
        QCOMPARE(nav.size(), 1);
        QCOMPARE(nav.at(0), (QVariantList{100, 0, QStringLiteral("MIDI A")}));
        // The row's input display shows the value the line accepted.
        QCOMPARE(p.f.form().midiRows[0].inputvalue->value(), 100);
    }

    // Every receiver hears a value in the wiring's order: keys 1 to 10, then
    // the nav pad.
    void aValueReachesTheKeysInOrderThenTheNavPad()
    {
        InputPath p;
        const MIDIEndpointRef synth = p.services.addExternalSource("Other Synth");
        p.settle();
        p.setUpRow(2, "Other Synth", 5, "Program Change", 0);
        QList<int> heardBy;
        for (int i = 0; i < 10; ++i) {
            p.keys[size_t(i)]->slotSetSource("MIDI C", 0);
            // The nav pad is the lambda's context object; each lambda appends its key index, so
            // heardBy records the order of emission.
            connect(p.keys[size_t(i)].get(), &DataCooker::signalTransformSource, &p.nav,
                    [&heardBy, i] { heardBy.append(i); });
        }
        p.nav.setModlineMode("modline");
        p.nav.slotSetSource("MIDI C", 3);
        connect(&p.nav, &NavDataCooker::signalTransformSource, &p.nav,
                [&heardBy] { heardBy.append(10); });
        // This matches row 2 (channel 5, Program Change); its data byte 0x21 is what every
        // receiver and the row display get.
        p.services.injectFromSource(synth, QByteArray("\xC4\x21", 2));
        p.settle();
        QCOMPARE(heardBy, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(p.f.form().midiRows[2].inputvalue->value(), 0x21);
    }

    void theDevicesSecondPortIsTheExpander()
    {
        InputPath p;
        SimulatedDevice device{p.services};
        device.plug();
        p.settle();
        QVERIFY(p.f.form().midiRows[1].device->findText("Trevasko Expander") >= 0);
        p.setUpRow(1, "Trevasko Expander", 1, "Note", 60);
        p.keys[0]->slotSetSource("MIDI B", 5);
        QSignalSpy key(p.keys[0].get(), &DataCooker::signalTransformSource);
        // The second argument picks the device's port; only the port-2 send matches row 1, so the
        // spy's count stays at 1.
        device.sendBytes(QByteArray("\x90\x3C\x5A", 3), 2);
        device.sendBytes(QByteArray("\x90\x3C\x5A", 3), 1); // port 1 is never an input
        p.settle();
        QCOMPARE(key.size(), 1);
        QCOMPARE(key.at(0), (QVariantList{90, 5, QStringLiteral("MIDI B")}));
        // Unplugging and settling while p still exists lets the removal's deliveries finish before
        // the fixture is destroyed.
        device.unplug();
        p.settle();
    }
};

SETTINGS_THREAD_TEST_MAIN(MidiInputPathTest)
#include "tst_midiinputpath.moc"
