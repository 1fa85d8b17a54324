// The live engine: its own wiring, as the window made it, and the engine on
// an engine thread of its own with the in-process MIDI world, playing a key
// tap while the test's main thread (the GUI thread's stand-in) is held, and
// letting a held key go as it is destroyed.

#include "core/EngineServices.h"
#include "core/EngineThread.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "device/HostedOutput.h"
#include "device/LiveEngine.h"
#include "device/MidiDeviceManager.h"
#include "device/MidiParse.h"
#include "hosted/AlphaNumManager.h"
#include "hosted/DataCooker.h"
#include "hosted/DisplaySink.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
#include "hosted/LEDManager.h"
#include "hosted/NavDataCooker.h"
#include "hosted/NavEngine.h"
#include "hosted/SensorHop.h"
#include "presets/FactoryPreset.h"

#include "SimulatedDevice.h"

#include <QMetaMethod>
#include <QMutex>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

constexpr int kKey = 2; // key 3

QString keyRow(int row, const char *field)
{
    return QStringLiteral("key%1_modline%2_%3").arg(kKey + 1).arg(row).arg(QLatin1String(field));
}

// Key 3's row 1 plays note 60 to the share source while the key is down.
QVariantMap notePreset()
{
    QVariantMap preset;
    FactoryPreset::setEntries(preset, FactoryPreset::Mode::Hosted);
    preset.insert(QStringLiteral("preset_name"), QStringLiteral("TAP"));
    preset.insert({{keyRow(1, "enable"), 1},
                   {keyRow(1, "source"), "Foot On"},
                   {keyRow(1, "gain"), 127.0},
                   {keyRow(1, "destination"), "Note Set"},
                   {keyRow(1, "note"), 60},
                   {keyRow(1, "velocity"), 100},
                   {keyRow(1, "device"), QString(trevasko::kShareName)}});
    return preset;
}

// QObject::receivers() is protected; a pointer to it taken in a derived
// class may be used on any object.
struct Receivers : QObject
{
    static int count(const QObject *sender, const char *signal)
    {
        const QMetaObject *meta = sender->metaObject();
        const QMetaMethod method = meta->method(meta->indexOfSignal(signal));
        Q_ASSERT(method.isValid());
        const QByteArray name = QByteArray::number(QSIGNAL_CODE) + method.methodSignature();
        return (sender->*(&Receivers::receivers))(name.constData());
    }
};

// The families of the engine's connections, by sender class and signal,
// summed over the engine's senders.
QMap<QString, int> families(const HostedEngine &engine, const QList<const QObject *> &beside)
{
    QMap<QString, int> counts;
    const auto add = [&](const QObject *sender, const char *signal) {
        const int n = Receivers::count(sender, signal);
        if (n)
            counts[QStringLiteral("%1::%2").arg(QLatin1String(sender->metaObject()->className()),
                                                QString::fromLatin1(signal).section('(', 0, 0))] += n;
    };
    for (int k = 0; k < trevasko::kKeyCount; ++k) {
        KeyEngine &key = engine.key(k);
        add(&key.alphaNumManager(), "signalSendDisplayVals(QString,QList<MIDIPacket>)");
        add(&key.ledManager(), "signalSendLEDControl(QString,QList<MIDIPacket>)");
        add(&key.dataCooker(), "signalThisKeyPressed(int)");
        add(&key.dataCooker(), "signalThisKeyOff(int)");
    }
    NavEngine &nav = engine.nav();
    add(&nav.alphaNumManager(), "signalSendDisplayVals(QString,QList<MIDIPacket>)");
    add(&nav.navCooker(), "signalThisKeyPressed(int)");
    add(&nav.navCooker(), "signalNavDecade(int)");
    add(&nav.navCooker(), "signalNavY(int)");
    for (const QObject *object : beside) {
        if (qobject_cast<const MidiParse *>(object))
            add(object, "signalUpdateSensor(int,int)");
        if (qobject_cast<const SensorHop *>(object)) {
            add(object, "signalUpdateSensor(int,int)");
            add(object, "signalDrainBegins()");
            add(object, "signalDrainEnds()");
        }
        if (qobject_cast<const DisplaySink *>(object))
            add(object, "signalSendPacket(QString,MIDIPacket)");
    }
    return counts;
}

int byteAt(const QByteArray &bytes, int index)
{
    return index < bytes.size() ? quint8(bytes.at(index)) : -1;
}

// What a port of ours hears from the share source, with when.
struct Listener
{
    struct Heard
    {
        QByteArray bytes;
        std::chrono::steady_clock::time_point at;
    };

    Listener(MidiServices &midi, MIDIEndpointRef source)
        : midi(midi)
    {
        client = midi.clientCreate(QStringLiteral("Listener"), {});
        port = midi.inputPortCreate(client, QStringLiteral("Listener In"),
                                    [this](const MIDIPacketList &packets, quintptr) {
                                        const auto now = std::chrono::steady_clock::now();
                                        QMutexLocker lock(&mutex);
                                        for (const MIDIPacket &p : packets)
                                            heard.append({QByteArray(reinterpret_cast<const char *>(
                                                                         p.data.data()),
                                                                     p.length),
                                                          now});
                                    });
        midi.portConnectSource(port, source, 0);
    }
    ~Listener()
    {
        midi.portDispose(port);
        midi.clientDispose(client);
    }
    // The note messages heard, as hex.
    QList<Heard> notes() const
    {
        QMutexLocker lock(&mutex);
        QList<Heard> out;
        for (const Heard &h : heard) {
            const int status = byteAt(h.bytes, 0) & 0xF0;
            if (status == 0x80 || status == 0x90)
                out.append(h);
        }
        return out;
    }

    MidiServices &midi;
    MIDIClientRef client = 0;
    MIDIPortRef port = 0;
    mutable QMutex mutex;
    QList<Heard> heard;
};

bool isNoteOn(const QByteArray &b, int note)
{
    return (byteAt(b, 0) & 0xF0) == 0x90 && byteAt(b, 1) == note && byteAt(b, 2) > 0;
}

bool isNoteOff(const QByteArray &b, int note)
{
    const int status = byteAt(b, 0) & 0xF0;
    return byteAt(b, 1) == note && (status == 0x80 || (status == 0x90 && byteAt(b, 2) == 0));
}

} // namespace

class tst_LiveEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerMidiMetaTypes(); }

    // The families the window's wiring used to make, beyond what the engines
    // tie together inside themselves.
    void wiresItsPartsAsTheWindowDid()
    {
        InProcessMidiServices midi;
        ManualTimerService time;
        const EngineServices services = EngineServices::singleThreaded(time);
        HostedEngine bare(services);
        LiveEngine live(midi, services);
        QList<const QObject *> parts;
        for (const QObject *child : live.children())
            parts.append(child);
        QMap<QString, int> made = families(live.engine(), parts);
        const QMap<QString, int> inside = families(bare, {});
        for (auto it = inside.cbegin(); it != inside.cend(); ++it)
            made[it.key()] -= it.value();
        made.removeIf([](const auto &it) { return it.value() == 0; });
        const QMap<QString, int> expected{
            // One direct connection into the hop, one out of it to the
            // router, which calls the eleven cookers; each drain framed for
            // the output.
            {"MidiParse::signalUpdateSensor", 1},
            {"SensorHop::signalUpdateSensor", 1},
            {"SensorHop::signalDrainBegins", 1},
            {"SensorHop::signalDrainEnds", 1},
            // Eleven display managers and ten LED managers to the sink, the
            // sink to the output; every key's press to the ten display
            // managers and the ten cookers, its release to the ten display
            // managers; the nav pad's presses to its display, its counter
            // to the ten cookers.
            {"AlphaNumManager::signalSendDisplayVals", 11},
            {"LEDManager::signalSendLEDControl", 10},
            {"DisplaySink::signalSendPacket", 1},
            {"DataCooker::signalThisKeyPressed", 200},
            {"DataCooker::signalThisKeyOff", 100},
            {"NavDataCooker::signalThisKeyPressed", 1},
            {"NavDataCooker::signalNavDecade", 10},
            {"NavDataCooker::signalNavY", 10},
        };
        QCOMPARE(made, expected);
    }

    // The engine on a thread of its own: a key tap made while the main
    // thread sleeps is played, press and release, in order, before it
    // wakes; destroyed with a key held, it lets the key go, and the note
    // ends before the thread is joined and the link goes.
    void playsAKeyTapWhileTheMainThreadIsHeldAndLetsGoAsItGoes()
    {
        InProcessMidiServices world;
        SimulatedDevice device{world};
        auto manager = std::make_unique<MidiDeviceManager>(world, EngineServices::system());
        EngineThread engineThread(QStringLiteral("test engine"));
        const EngineServices services = EngineServices::system(engineThread);
        engineThread.start();
        LiveEngine *live = engineThread.create<LiveEngine>(world, services);
        QCOMPARE(live->thread(), engineThread.thread());
        QCOMPARE(live->sensorHop().thread(), engineThread.thread());
        live->connectDevice(*manager);
        engineThread.run([live] {
            live->engine().recallPreset(notePreset());
            // As the settings would: without a gain no key reacts.
            for (DataCooker *cooker : live->engine().keyCookers())
                cooker->slotSetGlobalGain(1.0f);
        });

        manager->slotSetMode(QString(trevasko::kHostedMode));
        device.plug();
        const auto settle = [&] {
            for (int i = 0; i < 3; ++i) {
                world.waitForDeliveries();
                QCoreApplication::processEvents();
                QTest::qWait(5);
            }
        };
        settle();
        QVERIFY(manager->shareSource() != 0);
        Listener listener(world, manager->shareSource());
        settle();

        const int base = DataCooker::sensorBaseCcFor(kKey);
        const auto corners = [&](int value) {
            for (int corner = 0; corner < 4; ++corner)
                device.sendControlChange(base + corner, value);
        };
        // The device streams while the main thread sleeps.
        std::thread player([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            corners(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            corners(0);
        });
        QThread::msleep(300);
        const auto woke = std::chrono::steady_clock::now();
        player.join();

        const QList<Listener::Heard> tap = listener.notes();
        QCOMPARE(tap.size(), 2);
        QVERIFY2(isNoteOn(tap.at(0).bytes, 60), tap.at(0).bytes.toHex().constData());
        QVERIFY2(isNoteOff(tap.at(1).bytes, 60), tap.at(1).bytes.toHex().constData());
        QVERIFY(tap.at(0).at <= tap.at(1).at);
        QVERIFY(tap.at(1).at < woke);

        // Quit with the key held: the link stops listening, the engine goes
        // on its thread (its note-off leaving), the thread is joined, then
        // the link and the world go.
        corners(100);
        QTRY_COMPARE(listener.notes().size(), 3);
        QVERIFY(isNoteOn(listener.notes().at(2).bytes, 60));
        manager->stopListening();
        engineThread.destroy(live);
        engineThread.stop();
        QVERIFY(!engineThread.isRunning());
        world.waitForDeliveries();
        const QList<Listener::Heard> end = listener.notes();
        QCOMPARE(end.size(), 4);
        QVERIFY2(isNoteOff(end.at(3).bytes, 60), end.at(3).bytes.toHex().constData());
        device.unplug();
        manager.reset();
    }
};

QTEST_GUILESS_MAIN(tst_LiveEngine)
#include "tst_liveengine.moc"
