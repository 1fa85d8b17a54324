// The MIDI input lines' relay with the cookers on an engine thread of their
// own: the values cross from the receive thread straight to the cookers'
// thread, in order, where the cookers take them, and the lines' value
// boxes hear them on the relay's own thread afterwards.

#include "ThreadTestMain.h"

#include "core/EngineServices.h"
#include "core/EngineThread.h"
#include "hosted/SensorHop.h"
#include "settings/MidiInput.h"
#include "settings/MidiInputRelay.h"

#include <QMutex>
#include <QObject>

#include <array>
#include <thread>

class InputRelayThreadTest : public QObject
{
    Q_OBJECT

private slots:
    void valuesReachTheCookersOnTheirThreadInOrder()
    {
        std::array<MidiInput, 2> lines;
        lines[0].setInstance("A");
        lines[1].setInstance("B");
        lines[0].setParams({true, "Other Synth", 1, "CC", 7});
        lines[1].setParams({true, "Other Synth", 1, "CC", 8});
        EngineThread engine;
        const EngineServices services = EngineServices::system(engine);
        auto relay = std::make_unique<MidiInputRelay>(lines, services);
        QCOMPARE(relay->hop().thread(), engine.thread());

        // A cooker's stand-in on the engine thread, and the value boxes'
        // on this one.
        engine.start();
        QObject *cooker = engine.create<QObject>();
        QMutex mutex;
        QList<QPair<int, QString>> cooked;
        bool allOnEngine = true;
        connect(relay.get(), &MidiInputRelay::signalSendInputToModlines, cooker,
                [&](int value, const QString &instance) {
                    QMutexLocker lock(&mutex);
                    allOnEngine = allOnEngine && engine.isCurrent();
                    cooked.append({value, instance});
                });
        QList<QPair<int, int>> shown;
        QObject boxes;
        connect(relay.get(), &MidiInputRelay::signalLineValue, &boxes,
                [&](int line, int value) { shown.append({line, value}); });

        // The receive thread's stand-in.
        QList<QPair<int, QString>> sent;
        for (int i = 0; i < 40; ++i)
            sent.append({i, i % 3 ? QStringLiteral("A") : QStringLiteral("B")});
        std::thread receiver([&] {
            for (const auto &[value, instance] : std::as_const(sent)) {
                const MIDIPacket packet = MIDIPacket::fromBytes(
                    {0xB0, quint8(instance == QLatin1String("A") ? 7 : 8), quint8(value)});
                for (MidiInput &line : lines)
                    line.slotReceiveInput(&packet, QStringLiteral("Other Synth"));
            }
        });
        receiver.join();
        QTRY_COMPARE(shown.size(), sent.size());
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(cooked, sent);
            QVERIFY(allOnEngine);
        }
        for (qsizetype i = 0; i < shown.size(); ++i)
            QCOMPARE(shown.at(i), (QPair<int, int>{sent.at(i).second == "A" ? 0 : 1, int(i)}));

        // The hop goes on its thread, before the thread is joined.
        relay.reset();
        engine.destroy(cooker);
        engine.stop();
    }
};

SETTINGS_THREAD_TEST_MAIN(InputRelayThreadTest)
#include "tst_inputrelaythread.moc"
