// The modline chain without widgets: source value in, MIDI packet out of the
// real formatter, on the manual clock.

#include "ChainRig.h"

#include "LogCapture.h"
#include "hosted/DataCooker.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>

namespace {

// Stands in for the key's counter: min 0, max 127, no wrap, announcing
// every value to all its rows as the key does.
class KeyCounter : public QObject
{
    Q_OBJECT
public:
    int counter = 0;
    QList<ModlineChain *> rows;

    void attach(ModlineChain &row)
    {
        rows << &row;
        connect(&row, &ModlineChain::hosted_signalCounter, this, &KeyCounter::request);
    }

    void request(const QString &whatToDo, int val)
    {
        if (whatToDo == QLatin1String("Inc"))
            counter = counter == 127 ? 127 : counter + 1;
        else if (whatToDo == QLatin1String("Dec"))
            counter = counter == 0 ? 0 : counter - 1;
        else if (whatToDo == QLatin1String("Set"))
            counter = qBound(0, val, 127);
        for (ModlineChain *row : rows)
            row->slotCounterReturn(counter);
    }
};

// The ways the key and nav rows' chains are compared.
enum class Scenario { ModlineOutput, CounterTable, CounterReturn, YIncSet, XIncSet, SlewedRepeats };

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestModlineChain : public QObject
{
    Q_OBJECT

private slots:
    void init() { registerMidiMetaTypes(); }

    void shaping_data();
    void shaping();
    void destinations_data();
    void destinations();
    void everyOutputFeedsTheKey();
    void repeatFilterAndInit();
    void oneFormatterPerRowThatMayGoFirst();
    void disabledRowOnlyUpdatesItsPreviews();
    void toggle();
    void countersWithTheKey();
    void counterReturnsAreMidiValuesAndRespectTheRow();
    void slewAndDelayOnTheManualClock();
    void aFreshRowsFirstGlideSendsTheZeroItStartsFrom_data();
    void aFreshRowsFirstGlideSendsTheZeroItStartsFrom();
    void liveNoteEndsWhereItStarted();
    void portResolvesOncePerSettingsAndPerEndpointChange();
    void everyNoteStartedIsEnded();
    void stoppedRowLetsGoAtOnce_data();
    void stoppedRowLetsGoAtOnce();
    void aTriggerRowStoppedWithItsPulseUpLetsItFall_data();
    void aTriggerRowStoppedWithItsPulseUpLetsItFall();
    void noteRowStoppedMidGlideSoundsTheNextPress_data();
    void noteRowStoppedMidGlideSoundsTheNextPress();
    void heldRowSentElsewhereLetsItsReleaseGo();
    void releaseGlidesFromWhereTheListenerStandsAfterASilentNoteRow();
    void lastValueOutIsLastInAfterSlewOrDelayEdits_data();
    void lastValueOutIsLastInAfterSlewOrDelayEdits();
    void slewOrDelayTurnedOnStartsFromTheLastValueOut_data();
    void slewOrDelayTurnedOnStartsFromTheLastValueOut();
    void rowsFeedingEachOtherStop();
    void unknownTableDropsWithOneWarningPerName();
    void navRowDifferences_data();
    void navRowDifferences();
};

void TestModlineChain::shaping_data()
{
    QTest::addColumn<double>("gain");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("sent");

    const QString lin = QStringLiteral("Linear");
    QTest::newRow("gain 0.5 cuts toward zero") << 0.5 << 0 << lin << 0 << 127 << 127 << 63;
    // 100 * 0.57 is 56.99999... in double precision but 57 in single.
    QTest::newRow("single precision") << 0.57 << 0 << lin << 0 << 127 << 100 << 57;
    QTest::newRow("negative result is 0") << -1.0 << 0 << lin << 0 << 127 << 100 << 0;
    QTest::newRow("gain 2 is held at 127") << 2.0 << 0 << lin << 0 << 127 << 100 << 127;
    QTest::newRow("1.5 and -10 at 5 is -2, so 0") << 1.5 << -10 << lin << 0 << 127 << 5 << 0;
    QTest::newRow("offset") << 1.0 << 20 << lin << 0 << 127 << 100 << 120;
    QTest::newRow("huge source value") << 127.0 << 127 << lin << 0 << 127 << 2000000000 << 127;
    QTest::newRow("Sine") << 1.0 << 0 << QStringLiteral("Sine") << 0 << 127 << 7 << 0;
    QTest::newRow("Cosine") << 1.0 << 0 << QStringLiteral("Cosine") << 0 << 127 << 0 << 127;
    QTest::newRow("Exponential 46")
        << 1.0 << 0 << QStringLiteral("Exponential") << 0 << 127 << 46 << 81;
    QTest::newRow("Logarithmic") << 1.0 << 0 << QStringLiteral("Logarithmic") << 0 << 127 << 64
                                 << 32;
    QTest::newRow("min raises") << 1.0 << 0 << lin << 20 << 100 << 5 << 20;
    QTest::newRow("max lowers") << 1.0 << 0 << lin << 20 << 100 << 120 << 100;
    QTest::newRow("min above max passes") << 1.0 << 0 << lin << 100 << 20 << 5 << 5;
}

void TestModlineChain::shaping()
{
    QFETCH(double, gain);
    QFETCH(int, offset);
    QFETCH(QString, table);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, input);
    QFETCH(int, sent);

    ChainRig rig;
    ModlineTransformValues values = chainValues(table);
    values.gain = float(gain);
    values.offset = offset;
    values.min = min;
    values.max = max;
    rig.set(values);
    rig.feed(input);
    QCOMPARE(rig.ccValues(), QList<int>{sent});
    QCOMPARE(rig.chain.lastRaw(), input);
}

void TestModlineChain::destinations_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("packets");

    auto p = [](const char *bytes) { return QStringLiteral("Port: ") + QLatin1String(bytes); };
    QTest::newRow("Note Set") << "Note Set" << 64 << QStringList{p("91 3C 5A")};
    QTest::newRow("Note Set 0 is a note-off") << "Note Set" << 0 << QStringList{p("81 3C 00")};
    QTest::newRow("Note Live") << "Note Live" << 64 << QStringList{p("91 40 5A")};
    QTest::newRow("CC") << "CC" << 64 << QStringList{p("B1 3C 40")};
    QTest::newRow("Bank") << "Bank" << 5 << QStringList{p("B1 00 3C B1 20 05")};
    QTest::newRow("Program") << "Program" << 5 << QStringList{p("C1 05")};
    QTest::newRow("Pitch Bend") << "Pitch Bend" << 64 << QStringList{p("E1 00 40")};
    QTest::newRow("MMC") << "MMC" << 127 << QStringList{p("F0 7F 3C 06 07 F7")};
    QTest::newRow("MMC 0 sends nothing") << "MMC" << 0 << QStringList();
    QTest::newRow("Aftertouch") << "Aftertouch" << 7 << QStringList{p("D1 07")};
    QTest::newRow("Poly Aftertouch") << "Poly Aftertouch" << 7 << QStringList{p("A1 3C 07")};
    QTest::newRow("OSC") << "OSC" << 7 << QStringList();
    QTest::newRow("None") << "None" << 7 << QStringList();
    QTest::newRow("Y Inc Set") << "Y Inc Set" << 7 << QStringList();
    QTest::newRow("X Inc Set") << "X Inc Set" << 7 << QStringList();
}

void TestModlineChain::destinations()
{
    QFETCH(QString, destination);
    QFETCH(int, value);
    QFETCH(QStringList, packets);

    ChainRig rig;
    rig.fields.fields = {QStringLiteral("Port"), 2, 60, 90, QStringLiteral("Punch Out")};
    rig.set(chainValues(QStringLiteral("Linear"), destination));
    QSignalSpy yInc(&rig.chain, &ModlineChain::hosted_signalYIncSet);
    QSignalSpy xInc(&rig.chain, &ModlineChain::hosted_signalXIncSet);

    rig.feed(value);
    QCOMPARE(rig.log.take(), packets);
    QCOMPARE(yInc.count(), destination == QLatin1String("Y Inc Set") ? 1 : 0);
    QCOMPARE(xInc.count(), destination == QLatin1String("X Inc Set") ? 1 : 0);
    QCOMPARE(rig.chain.outputValue(), value);
}

void TestModlineChain::everyOutputFeedsTheKey()
{
    ChainRig rig;
    rig.set(chainValues(QStringLiteral("Linear"), QStringLiteral("None")));
    QSignalSpy outputs(&rig.chain, &ModlineChain::hosted_signalSendModlineOutput);
    QSignalSpy display(&rig.chain, &ModlineChain::hosted_signalSendParamDisplayOutput);

    rig.feed(10);
    rig.fields.linked = true;
    rig.feed(20);
    QCOMPARE(outputs.count(), 2);
    QCOMPARE(outputs.at(1), (QVariantList{1, 20}));
    // The display hears only what leaves while the row is display-linked.
    QCOMPARE(display.count(), 1);
    QCOMPARE(display.at(0), (QVariantList{1, 20}));
}

void TestModlineChain::repeatFilterAndInit()
{
    ChainRig rig;
    rig.set(chainValues());
    rig.feed(64);
    rig.feed(64);
    rig.feed(65);
    QCOMPARE(rig.ccValues(), (QList<int>{64, 65}));

    // Another row's index or another source is not this row's value.
    rig.chain.slotTransformSource(30, 0, QStringLiteral("Pressure Live"));
    rig.chain.slotTransformSource(30, 1, QStringLiteral("X Live"));
    QCOMPARE(rig.ccValues(), QList<int>());

    // "Init" passes from any index and leaves the filter alone.
    rig.chain.slotTransformSource(65, 4, QStringLiteral("Init"));
    rig.feed(65);
    QCOMPARE(rig.ccValues(), QList<int>{65});

    for (const QString &source : {QStringLiteral("Long Trig"), QStringLiteral("Key 3 Pressed")}) {
        ModlineTransformValues values = chainValues();
        values.source = source;
        rig.set(values);
        rig.chain.slotTransformSource(127, 1, source);
        rig.chain.slotTransformSource(127, 1, source);
        // Back to 0 before the source changes: a trigger's pulse still up
        // would fall as the row stops for it.
        rig.chain.slotTransformSource(0, 1, source);
        QCOMPARE(rig.ccValues(), (QList<int>{127, 127, 0}));
    }
}

void TestModlineChain::oneFormatterPerRowThatMayGoFirst()
{
    ChainRig rig;
    rig.set(chainValues());
    QSignalSpy requests(&rig.chain, &ModlineChain::hosted_signalCC);

    // Wiring a row again sends each value once, not once per wiring.
    connectModlineToFormatter(&rig.chain, &rig.formatter);
    rig.feed(40);
    QCOMPARE(rig.ccValues(), QList<int>{40});

    // Another formatter replaces the first; once it is gone the row sends
    // nowhere, and its requests still reach its signal's listeners.
    {
        MidiFormatOutput other;
        PacketLog otherLog(other);
        connectModlineToFormatter(&rig.chain, &other);
        rig.feed(41);
        QCOMPARE(otherLog.take(), QStringList{QStringLiteral("Trevasko Share: B0 07 29")});
    }
    rig.feed(42);
    QCOMPARE(rig.ccValues(), QList<int>());
    QCOMPARE(requests.count(), 3);
    QCOMPARE(requests.at(2), (QVariantList{QStringLiteral("Trevasko Share"), 1, 7, 42}));
}

void TestModlineChain::disabledRowOnlyUpdatesItsPreviews()
{
    ChainRig rig;
    ModlineTransformValues values = chainValues();
    values.enabled = false;
    values.gain = 2.0f;
    rig.set(values);
    QSignalSpy outputs(&rig.chain, &ModlineChain::hosted_signalSendModlineOutput);
    const quint64 entries = rig.chain.entrySerial();

    rig.feed(100);
    QCOMPARE(rig.chain.lastRaw(), 100);
    QCOMPARE(rig.chain.lastResult(), 200);
    QVERIFY(rig.chain.entrySerial() != entries);
    QCOMPARE(rig.log.take(), QStringList());
    QCOMPARE(outputs.count(), 0);
}

void TestModlineChain::toggle()
{
    ChainRig rig;
    rig.set(chainValues(QStringLiteral("Toggle")));
    QSignalSpy stored(&rig.chain, &ModlineChain::hosted_signalStoreToggleState);

    for (int value : {127, 126, 0, 127, 0})
        rig.feed(value);
    QCOMPARE(rig.ccValues(), (QList<int>{127, 0}));
    QCOMPARE(stored.count(), 2);
    QCOMPARE(stored.at(1), (QVariantList{1, false}));

    // A state the key restores as on turns off with the first press.
    rig.chain.slotStateRecallToggle(3, false); // another row's
    rig.chain.slotStateRecallToggle(1, true);
    rig.feed(90);
    QCOMPARE(rig.ccValues(), QList<int>{0});
}

void TestModlineChain::countersWithTheKey()
{
    ChainRig inc(0);
    ChainRig set(1);
    KeyCounter key;
    key.attach(inc.chain);
    key.attach(set.chain);
    inc.fields.table = QStringLiteral("Counter Inc");
    set.fields.table = QStringLiteral("Counter Set");
    inc.set(chainValues(QStringLiteral("Counter Inc")));
    ModlineTransformValues setValues = chainValues(QStringLiteral("Counter Set"));
    setValues.source = QStringLiteral("X Live");
    set.set(setValues);

    // Only a fresh non-zero value steps the counter.
    for (int value : {50, 60, 0, 70})
        inc.feed(value);
    QCOMPARE(key.counter, 2);
    // The Inc row sends each counter value on; the Set row only shows it.
    QCOMPARE(inc.ccValues(), (QList<int>{1, 2}));
    QCOMPARE(set.ccValues(), QList<int>());
    QCOMPARE(set.chain.outputValue(), 2);

    // "Counter Set" hands over every value, 0 included.
    set.chain.slotTransformSource(0, 1, QStringLiteral("X Live"));
    QCOMPARE(key.counter, 0);
    QCOMPARE(inc.ccValues(), QList<int>{0});
}

void TestModlineChain::counterReturnsAreMidiValuesAndRespectTheRow()
{
    ChainRig rig;
    rig.fields.table = QStringLiteral("Counter Dec");
    rig.set(chainValues(QStringLiteral("Counter Dec")));

    // A key counter may step below its minimum or above 127.
    rig.chain.slotCounterReturn(-1);
    rig.chain.slotCounterReturn(300);
    QCOMPARE(rig.ccValues(), (QList<int>{0, 127}));

    // A disabled (or deleted) row stays silent; a table that is no counter
    // ignores the key.
    ModlineTransformValues values = chainValues(QStringLiteral("Counter Dec"));
    values.enabled = false;
    rig.set(values);
    rig.chain.slotCounterReturn(5);
    rig.fields.table = QStringLiteral("Linear");
    rig.set(chainValues());
    rig.chain.slotCounterReturn(6);
    QCOMPARE(rig.ccValues(), QList<int>());
}

void TestModlineChain::slewAndDelayOnTheManualClock()
{
    ChainRig rig;
    ModlineTransformValues values = chainValues();
    values.slew = 100;
    rig.set(values);
    rig.feed(0);
    rig.time.advance(5);
    rig.ccValues();

    QList<qint64> times;
    QObject::connect(&rig.formatter, &MidiFormatOutput::signalSendMidiPacketList, &rig.formatter,
                     [&] { times << rig.time.elapsedMs(); });
    rig.feed(127);
    rig.time.advance(150);
    // Steps of 1.27 in 1 ms ticks: each tick a new integer, some skipped.
    const QList<int> risen = rig.ccValues();
    QVERIFY(risen.size() >= 99 && risen.size() <= 101);
    QCOMPARE(risen.first(), 1);
    QCOMPARE(risen.last(), 127);
    QVERIFY(std::adjacent_find(risen.begin(), risen.end(), std::greater_equal<int>()) ==
            risen.end());
    QVERIFY(times.last() - times.first() >= 98 && times.last() - times.first() <= 100);

    // With a delay as well, every step arrives 500 ms later, in order.
    values.delay = 500;
    rig.set(values);
    times.clear();
    const qint64 start = rig.time.elapsedMs();
    rig.feed(0);
    rig.time.advance(500);
    QCOMPARE(rig.ccValues(), QList<int>());
    rig.time.advance(200);
    const QList<int> fallen = rig.ccValues();
    QVERIFY(fallen.size() >= 99 && fallen.size() <= 101);
    QCOMPARE(fallen.first(), 125);
    QCOMPARE(fallen.last(), 0);
    QVERIFY(std::adjacent_find(fallen.begin(), fallen.end(), std::less_equal<int>()) ==
            fallen.end());
    QCOMPARE(times.first() - start, 501);
    QCOMPARE(times.last() - start, 600);
}

namespace {

QList<int> span(int from, int to)
{
    QList<int> values;
    for (int v = from; v != to; v += from < to ? 1 : -1)
        values << v;
    return values << to;
}

} // namespace

void TestModlineChain::aFreshRowsFirstGlideSendsTheZeroItStartsFrom_data()
{
    // Each value fed with a slew of 200 ms, a negative one (as its
    // magnitude) with none.
    QTest::addColumn<QList<int>>("fed");
    QTest::addColumn<QList<int>>("sent");
    QTest::newRow("never sent a value") << QList<int>{100} << span(0, 100);
    QTest::newRow("then glides from the last value out")
        << QList<int>{100, 0} << span(0, 100) + span(99, 0);
    QTest::newRow("a 0 left first") << QList<int>{0, 100} << span(0, 100);
    QTest::newRow("a value left unslewed first")
        << QList<int>{-40, 100} << QList<int>{40} + span(41, 100);
}

// A row that has never sent a value glides from 0 and sends that 0 on its
// first step; once a value has left, a glide starts from it.
void TestModlineChain::aFreshRowsFirstGlideSendsTheZeroItStartsFrom()
{
    QFETCH(QList<int>, fed);
    QFETCH(QList<int>, sent);
    ChainRig rig;
    ModlineTransformValues values = chainValues();
    for (const int value : fed) {
        values.slew = value < 0 ? 0 : 200;
        rig.set(values);
        rig.feed(qAbs(value));
        rig.time.advance(300);
    }
    QCOMPARE(rig.ccValues(), sent);
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

void TestModlineChain::liveNoteEndsWhereItStarted()
{
    ChainRig rig;
    rig.fields.fields = {QStringLiteral("A"), 1, 0, 90, {}};
    rig.set(chainValues(QStringLiteral("Linear"), QStringLiteral("Note Live")));

    rig.feed(60);
    rig.feed(62);
    QCOMPARE(rig.log.take(), (QStringList{"A: 90 3C 5A", "A: 80 3C 00", "A: 90 3E 5A"}));

    // A port edit (or a recall naming another port) ends the note on the
    // port where it sounds.
    rig.fields.fields.port = QStringLiteral("B");
    rig.feed(64);
    QCOMPARE(rig.log.take(), (QStringList{"A: 80 3E 00", "B: 90 40 5A"}));

    rig.fields.fields.channel = 2;
    rig.feed(65);
    QCOMPARE(rig.log.take(), (QStringList{"B: 80 40 00", "B: 91 41 5A"}));
    QCOMPARE(rig.chain.lastLiveNote(), 65);
}

// A row's port is resolved once for its settings and once more after the
// endpoints changed, never per packet; a note started before the change
// ends where its port leads now.
void TestModlineChain::portResolvesOncePerSettingsAndPerEndpointChange()
{
    ChainRig rig;
    MidiPortDirectory &ports = rig.formatter.ports();
    int resolves = 0;
    MIDIEndpointRef endpoint = 7;
    ports.setResolve([&](const QString &port) {
        ++resolves;
        return MidiPortTarget{false, port == QLatin1String("Trevasko Share") ? endpoint : 0};
    });
    QList<MIDIEndpointRef> sentTo;
    rig.formatter.setPacketSink([&](const MidiPortRef &port, const MIDIPacket &) {
        QVERIFY(ports.isCurrent(port.id));
        sentTo << port.id.target.endpoint;
    });
    const auto stream = [&](int from, int count) {
        for (int value = from; value < from + count; ++value)
            rig.chain.takeSource(value, ModlineSource::PressureLive);
    };

    rig.refresh(chainValues());
    stream(1, 50);
    QCOMPARE(resolves, 1);
    QCOMPARE(sentTo, QList<MIDIEndpointRef>(50, 7));

    // The port goes and comes back as another endpoint.
    sentTo.clear();
    endpoint = 0;
    ports.endpointsChanged();
    stream(51, 10);
    endpoint = 9;
    ports.endpointsChanged();
    stream(61, 10);
    QCOMPARE(resolves, 3);
    QCOMPARE(sentTo, QList<MIDIEndpointRef>(10, 0) + QList<MIDIEndpointRef>(10, 9));

    // An edit of the settings resolves once more.
    rig.refresh(chainValues(QStringLiteral("Linear"), QStringLiteral("Note Live")));
    stream(80, 5);
    QCOMPARE(resolves, 4);

    sentTo.clear();
    endpoint = 11;
    ports.endpointsChanged();
    rig.chain.endSoundingNotes();
    QCOMPARE(sentTo, QList<MIDIEndpointRef>{11});
    QCOMPARE(rig.log.take().last(), QStringLiteral("Trevasko Share: 80 54 00"));
}

void TestModlineChain::everyNoteStartedIsEnded()
{
    ChainRig rig;
    rig.fields.fields = {QStringLiteral("A"), 1, 60, 100, {}};
    rig.set(chainValues(QStringLiteral("Linear"), QStringLiteral("Note Set")));
    rig.feed(100);
    // The note number is edited while the note sounds: the 0 that follows
    // ends both notes, each where it started.
    rig.fields.fields.number = 62;
    rig.feed(90);
    rig.feed(0);
    QCOMPARE(rig.log.take(),
             (QStringList{"A: 90 3C 64", "A: 90 3E 64", "A: 80 3E 00", "A: 80 3C 00"}));
    QCOMPARE(rig.chain.soundingSetNotes(), 0);

    // A row that leaves "Note Set" while its note sounds ends it, since no
    // value of the row will; so does a disabled row, and the owner's call.
    rig.feed(100);
    rig.set(chainValues(QStringLiteral("Linear"), QStringLiteral("CC")));
    QCOMPARE(rig.log.take(), (QStringList{"A: 90 3E 64", "A: 80 3E 00"}));
    ModlineTransformValues live =
        chainValues(QStringLiteral("Linear"), QStringLiteral("Note Live"));
    rig.set(live);
    rig.feed(64);
    live.enabled = false;
    rig.set(live);
    QCOMPARE(rig.log.take(), (QStringList{"A: 90 40 64", "A: 80 40 00"}));
    live.enabled = true;
    rig.set(live);
    rig.feed(65);
    rig.chain.endSoundingNotes();
    rig.chain.endSoundingNotes();
    QCOMPARE(rig.log.take(), (QStringList{"A: 90 41 64", "A: 80 41 00"}));
    QCOMPARE(rig.chain.lastLiveNote(), -1);
}

void TestModlineChain::rowsFeedingEachOtherStop()
{
    // Two rows of one key listen to each other's output through the key's
    // real cooker, which offers each row's output to the others.
    ManualTimerService time;
    const EngineServices services{&time, &WorkerHosting::inlineHosting()};
    DataCooker cooker(2, services);
    ChainRig first(0);
    ChainRig second(1);
    for (ModlineChain *row : {&first.chain, &second.chain}) {
        QObject::connect(&cooker, &DataCooker::signalTransformSource, row,
                         &ModlineChain::slotTransformSource);
        QObject::connect(row, &ModlineChain::signalSetSource, &cooker, &DataCooker::slotSetSource);
        QObject::connect(row, &ModlineChain::hosted_signalSendModlineOutput, &cooker,
                         &DataCooker::slotReceiveModlineOutput);
    }
    ModlineTransformValues values = chainValues();
    values.source = QStringLiteral("Modline 2 Output");
    first.refresh(values);
    values.source = QStringLiteral("Modline 1 Output");
    second.refresh(values);

    LogCapture log;
    first.chain.slotTransformSource(64, 0, QStringLiteral("Init"));
    QCOMPARE(first.ccValues(), QList<int>{64});
    QCOMPARE(second.ccValues(), QList<int>{64});
    QCOMPARE(log.warnings().size(), 1);
    QVERIFY(log.warnings().first().contains(QLatin1String("key 3 modline 1")));

    // The loop is still there: it is not reported again.
    first.chain.slotTransformSource(70, 0, QStringLiteral("Init"));
    QCOMPARE(second.ccValues(), QList<int>{70});
    QCOMPARE(log.warnings().size(), 1);

    // Slewed, with the first row turning each value upside down, the ring
    // never settles: stopped together, the rows let go once each and drop
    // what comes round after that, with a warning.
    values.slew = 20;
    values.source = QStringLiteral("Modline 2 Output");
    values.gain = -1.0f;
    values.offset = 127;
    first.refresh(values);
    values.source = QStringLiteral("Modline 1 Output");
    values.gain = 1.0f;
    values.offset = 0;
    second.refresh(values);
    first.chain.slotTransformSource(10, 0, QStringLiteral("Init"));
    first.time.advance(5);
    QVERIFY(first.chain.hasValuesInFlight() && second.chain.hasValuesInFlight());
    ModlineChain::stopRows({&first.chain, &second.chain});
    QVERIFY(!first.chain.hasValuesInFlight() && !second.chain.hasValuesInFlight());
    QCOMPARE(first.time.activeTimerCount() + second.time.activeTimerCount(), 0);
    QCOMPARE(log.warnings().size(), 2);
    QVERIFY(log.warnings().last().contains(QLatin1String("still held when it stopped")));
}

void TestModlineChain::unknownTableDropsWithOneWarningPerName()
{
    ChainRig rig;
    LogCapture log;
    for (const QString &table : {QString(), QStringLiteral("Lin")}) {
        rig.set(chainValues(table));
        for (int value : {10, 20, 30})
            rig.feed(value);
    }
    QCOMPARE(rig.ccValues(), QList<int>());
    QCOMPARE(log.warnings().size(), 2);
    QVERIFY(log.warnings().at(1).contains(QLatin1String("\"Lin\"")));
}

// How a row stops while it holds values in its slew or delay stage.
enum class Stop { Disable, OwnerEndsNotes, Source, Table, Destination };

Q_DECLARE_METATYPE(Stop)

void TestModlineChain::stoppedRowLetsGoAtOnce_data()
{
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<QString>("destination");
    // What the row is fed last, then held in flight as it stops.
    QTest::addColumn<int>("last");
    QTest::addColumn<QStringList>("afterStop");

    const QStringList noteOff{"A: 80 3C 00"};
    QTest::newRow("note, disabled (or deleted)") << Stop::Disable << "Note Set" << 0 << noteOff;
    // A preset change, leaving hosted mode, the nav pad leaving modline
    // mode, the device going away, the window closing.
    QTest::newRow("note, stopped by its owner")
        << Stop::OwnerEndsNotes << "Note Set" << 0 << noteOff;
    QTest::newRow("note, source changed") << Stop::Source << "Note Set" << 0 << noteOff;
    QTest::newRow("note, table changed") << Stop::Table << "Note Set" << 0 << noteOff;
    QTest::newRow("note, destination changed") << Stop::Destination << "Note Set" << 0 << noteOff;
    // A value leaves at once as the last value in, where the settings it
    // was made under send it.
    const QStringList ccOff{"A: B0 3C 00"};
    QTest::newRow("CC, disabled") << Stop::Disable << "CC" << 0 << ccOff;
    QTest::newRow("CC, stopped by its owner") << Stop::OwnerEndsNotes << "CC" << 0 << ccOff;
    QTest::newRow("CC, source changed") << Stop::Source << "CC" << 0 << ccOff;
    QTest::newRow("CC, table changed") << Stop::Table << "CC" << 0 << ccOff;
    QTest::newRow("CC, destination changed") << Stop::Destination << "CC" << 0 << ccOff;
    QTest::newRow("CC, a press in flight") << Stop::OwnerEndsNotes << "CC" << 90 << QStringList{"A: B0 3C 5A"};
    QTest::newRow("bank, disabled") << Stop::Disable << "Bank" << 0 << QStringList{"A: B0 00 3C B0 20 00"};
    QTest::newRow("program, disabled") << Stop::Disable << "Program" << 5 << QStringList{"A: C0 05"};
    QTest::newRow("aftertouch, disabled") << Stop::Disable << "Aftertouch" << 0 << QStringList{"A: D0 00"};
    QTest::newRow("poly aftertouch, disabled")
        << Stop::Disable << "Poly Aftertouch" << 0 << QStringList{"A: A0 3C 00"};
    // The key's increment is a value too, nothing outside hears it.
    QTest::newRow("Y Inc Set, stopped by its owner")
        << Stop::OwnerEndsNotes << "Y Inc Set" << 33 << QStringList{"y inc 33"};
    // A transport command belongs to its moment: one in flight is not sent.
    QTest::newRow("MMC, a press in flight") << Stop::OwnerEndsNotes << "MMC" << 90 << QStringList();
}

// A row with values in both its slew and its delay stage stops: a note
// ends at once, a value leaves at once as the last value in, and nothing
// the row held leaves afterwards, however long the clock runs.
void TestModlineChain::stoppedRowLetsGoAtOnce()
{
    QFETCH(Stop, stop);
    QFETCH(QString, destination);
    QFETCH(int, last);
    QFETCH(QStringList, afterStop);

    ChainRig rig;
    rig.fields.fields = {QStringLiteral("A"), 1, 60, 100, QStringLiteral("Play")};
    QStringList increments;
    QObject::connect(&rig.chain, &ModlineChain::hosted_signalYIncSet, &rig.chain,
                     [&](int value) { increments << QStringLiteral("y inc %1").arg(value); });
    ModlineTransformValues values = chainValues(QStringLiteral("Linear"), destination);
    values.slew = 50;
    values.delay = 100;
    rig.set(values);
    rig.feed(127);
    rig.time.advance(120);
    QVERIFY(!rig.log.take().isEmpty() || !increments.isEmpty());
    rig.feed(last);
    rig.time.advance(20);
    rig.log.take();
    increments.clear();
    QVERIFY(rig.chain.hasValuesInFlight());

    switch (stop) {
    case Stop::Disable:
        values.enabled = false;
        break;
    case Stop::OwnerEndsNotes:
        rig.chain.endSoundingNotes();
        break;
    case Stop::Source:
        values.source = QStringLiteral("X Live");
        break;
    case Stop::Table:
        values.table = QStringLiteral("Toggle");
        break;
    case Stop::Destination:
        values.destination = QStringLiteral("Note Live");
        break;
    }
    // The new settings, another port for every message among them, come
    // as a row's view refreshes the chain.
    rig.fields.fields.port = QStringLiteral("B");
    rig.refresh(values);
    QCOMPARE(rig.log.take() + std::exchange(increments, {}), afterStop);
    QVERIFY(!rig.chain.hasValuesInFlight());
    rig.time.advance(10000);
    QCOMPARE(rig.log.take() + increments, QStringList());
    QCOMPARE(rig.time.activeTimerCount(), 0);
    QCOMPARE(rig.chain.soundingSetNotes(), 0);
}

void TestModlineChain::aTriggerRowStoppedWithItsPulseUpLetsItFall_data()
{
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<QString>("destination");
    // Whether the pulse's own end came before the stop.
    QTest::addColumn<bool>("fallen");
    QTest::addColumn<QStringList>("atStop");
    QTest::newRow("CC, disabled") << Stop::Disable << "CC" << false << QStringList{"A: B0 3C 00"};
    QTest::newRow("CC, destination changed")
        << Stop::Destination << "CC" << false << QStringList{"A: B0 3C 00"};
    QTest::newRow("note, source changed")
        << Stop::Source << "Note Set" << false << QStringList{"A: 80 3C 00"};
    QTest::newRow("CC, fallen, disabled") << Stop::Disable << "CC" << true << QStringList();
}

// A trigger row whose pulse is up (a sustain pedal held down) stops before
// the pulse's end comes: the pulse falls at once where it went up, under
// the settings it went up under; the end that comes later finds the row
// stopped. One whose pulse has fallen sends nothing more.
void TestModlineChain::aTriggerRowStoppedWithItsPulseUpLetsItFall()
{
    QFETCH(Stop, stop);
    QFETCH(QString, destination);
    QFETCH(bool, fallen);
    QFETCH(QStringList, atStop);

    ChainRig rig;
    rig.fields.fields = {QStringLiteral("A"), 1, 60, 100, QStringLiteral("Play")};
    ModlineTransformValues values = chainValues(QStringLiteral("Linear"), destination);
    values.source = QStringLiteral("Fast Trig");
    rig.set(values);
    rig.feed(127);
    if (fallen)
        rig.feed(0);
    QVERIFY(!rig.log.take().isEmpty());

    switch (stop) {
    case Stop::Disable:
        values.enabled = false;
        break;
    case Stop::Source:
        values.source = QStringLiteral("Long Trig");
        break;
    case Stop::Destination:
        values.destination = QStringLiteral("Pitch Bend");
        break;
    case Stop::OwnerEndsNotes:
    case Stop::Table:
        break;
    }
    rig.fields.fields.port = QStringLiteral("B");
    rig.refresh(values);
    QCOMPARE(rig.log.take(), atStop);
    QCOMPARE(rig.chain.soundingSetNotes(), 0);
}

void TestModlineChain::noteRowStoppedMidGlideSoundsTheNextPress_data()
{
    QTest::addColumn<QString>("destination");
    // Fed after the press has left, and still in flight as the row stops.
    QTest::addColumn<int>("inFlight");
    QTest::addColumn<QString>("atStop");
    // Pressed before and after the stop.
    QTest::addColumn<int>("press");
    QTest::addColumn<QString>("pressPacket");

    // The press comes back with the value the glide down started from.
    QTest::newRow("Note Set, release in flight")
        << "Note Set" << 0 << "A: 80 3C 00" << 127 << "A: 90 3C 64";
    // The note that last left is pressed again: the row stands at it, yet
    // its note has ended.
    QTest::newRow("Note Live, another note in flight")
        << "Note Live" << 90 << "A: 80 7F 00" << 127 << "A: 90 7F 64";
}

// A note row with a slew and a delay stops while a value glides: its note
// ends, and the next press sounds its note again, though the row (or its
// slewer) last stood at that value.
void TestModlineChain::noteRowStoppedMidGlideSoundsTheNextPress()
{
    QFETCH(QString, destination);
    QFETCH(int, inFlight);
    QFETCH(QString, atStop);
    QFETCH(int, press);
    QFETCH(QString, pressPacket);

    ChainRig rig;
    rig.fields.fields = {QStringLiteral("A"), 1, 60, 100, {}};
    ModlineTransformValues values = chainValues(QStringLiteral("Linear"), destination);
    values.slew = 40;
    values.delay = 300;
    rig.set(values);
    rig.feed(press);
    rig.time.advance(1000);
    QCOMPARE(rig.log.take().last(), pressPacket);
    rig.feed(inFlight);
    rig.time.advance(20);
    QVERIFY(rig.chain.hasValuesInFlight());
    rig.chain.endSoundingNotes();
    QCOMPARE(rig.log.take(), QStringList{atStop});
    rig.feed(press);
    rig.time.advance(1000);
    const QStringList sent = rig.log.take();
    QVERIFY2(!sent.isEmpty(), "the press after the stop never left");
    QCOMPARE(sent.last(), pressPacket);
    QCOMPARE(rig.chain.soundingNotes().size(), 1);
}

// A held key's "Note Set" row stops as it is sent elsewhere, to an
// aftertouch with a slew (a recall, an edit): the release comes as a few
// values on their way down. The first leaves at once, since the row stood
// at 0 on its note and its new listener holds something else; the rest
// glide down from it, and the aftertouch ends at 0.
void TestModlineChain::heldRowSentElsewhereLetsItsReleaseGo()
{
    ChainRig rig;
    rig.fields.fields = {QStringLiteral("A"), 1, 60, 100, {}};
    ModlineTransformValues values = chainValues(QStringLiteral("Linear"), QStringLiteral("Note Set"));
    values.delay = 300;
    rig.set(values);
    rig.feed(108);
    rig.time.advance(1000);
    rig.feed(85);
    QVERIFY(rig.chain.hasValuesInFlight());
    values.destination = QStringLiteral("Aftertouch");
    values.slew = 400;
    values.delay = 0;
    rig.set(values);
    QCOMPARE(rig.log.take().last(), QStringLiteral("A: 80 3C 00"));
    rig.feed(40);
    rig.feed(0);
    rig.time.advance(1000);
    const QStringList sent = rig.log.take();
    QVERIFY2(!sent.isEmpty(), "the release never left");
    QCOMPARE(sent.first(), QStringLiteral("A: D0 28"));
    QCOMPARE(sent.last(), QStringLiteral("A: D0 00"));
}

// A held key's row sends an aftertouch, then becomes a "Note Set" row with
// a delay that stops before its note ever sounds, then an aftertouch with a
// slew again (presets recalled while the key is held): the release glides
// down from where the aftertouch stands and ends at 0. The note row ended
// no note, so its stop leaves the row standing where it last sent.
void TestModlineChain::releaseGlidesFromWhereTheListenerStandsAfterASilentNoteRow()
{
    ChainRig rig;
    rig.fields.fields = {QStringLiteral("A"), 1, 60, 100, {}};
    ModlineTransformValues values =
        chainValues(QStringLiteral("Linear"), QStringLiteral("Aftertouch"));
    rig.set(values);
    rig.feed(108);
    QCOMPARE(rig.log.take(), QStringList{QStringLiteral("A: D0 6C")});

    values.destination = QStringLiteral("Note Set");
    values.delay = 300;
    rig.set(values);
    rig.feed(85);
    QVERIFY(rig.chain.hasValuesInFlight());
    values.destination = QStringLiteral("Aftertouch");
    values.slew = 400;
    values.delay = 0;
    rig.set(values);
    QCOMPARE(rig.log.take(), QStringList());

    for (const int release : {60, 36, 13, 0})
        rig.feed(release);
    rig.time.advance(1000);
    const QList<int> glide = rig.ccValues();
    QVERIFY2(!glide.isEmpty(), "the release never left");
    QVERIFY2(glide.first() > 100, qPrintable(QString::number(glide.first())));
    QVERIFY(std::is_sorted(glide.rbegin(), glide.rend()));
    QCOMPARE(glide.last(), 0);
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

void TestModlineChain::lastValueOutIsLastInAfterSlewOrDelayEdits_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("slew");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("newSlew");
    QTest::addColumn<int>("newDelay");
    QTest::addColumn<QString>("lastPacket");

    QTest::newRow("CC, slew to 0") << "CC" << 1000 << 0 << 0 << 0 << "A: B0 3C 00";
    QTest::newRow("CC, delay to 0") << "CC" << 0 << 500 << 0 << 0 << "A: B0 3C 00";
    QTest::newRow("CC, both to 0") << "CC" << 1000 << 500 << 0 << 0 << "A: B0 3C 00";
    QTest::newRow("CC, slew shorter") << "CC" << 1000 << 0 << 10 << 0 << "A: B0 3C 00";
    QTest::newRow("CC, delay longer") << "CC" << 0 << 100 << 0 << 900 << "A: B0 3C 00";
    QTest::newRow("CC, slew done, delay to 0") << "CC" << 5 << 500 << 5 << 0 << "A: B0 3C 00";
    QTest::newRow("Note Set, delay to 0") << "Note Set" << 0 << 500 << 0 << 0 << "A: 80 3C 00";
    QTest::newRow("Note Set, slew to 0") << "Note Set" << 1000 << 0 << 0 << 0 << "A: 80 3C 00";
}

// The foot goes down, the slew or delay time is edited while values are in
// flight, the foot lifts: the row ends where its source ended, and a note
// it began ends.
void TestModlineChain::lastValueOutIsLastInAfterSlewOrDelayEdits()
{
    QFETCH(QString, destination);
    QFETCH(int, slew);
    QFETCH(int, delay);
    QFETCH(int, newSlew);
    QFETCH(int, newDelay);
    QFETCH(QString, lastPacket);

    ChainRig rig;
    rig.fields.fields = {QStringLiteral("A"), 1, 60, 100, {}};
    ModlineTransformValues values = chainValues(QStringLiteral("Linear"), destination);
    values.slew = slew;
    values.delay = delay;
    rig.set(values);
    rig.feed(127);
    rig.time.advance(10);
    QVERIFY(rig.chain.hasValuesInFlight());

    values.slew = newSlew;
    values.delay = newDelay;
    rig.set(values);
    rig.feed(0);
    rig.time.advance(10000);
    const QStringList sent = rig.log.take();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last(), lastPacket);
    QCOMPARE(rig.chain.soundingSetNotes(), 0);
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

// The stage edited between the values of a row that sent them unshaped.
enum class TurnOn { Slew, Delay, SlewBehindDelay };

Q_DECLARE_METATYPE(TurnOn)

void TestModlineChain::slewOrDelayTurnedOnStartsFromTheLastValueOut_data()
{
    QTest::addColumn<bool>("navRow");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<TurnOn>("turnOn");
    // Whether the slew was on (and arrived at 127) before it went to 0.
    QTest::addColumn<bool>("slewedEarlier");
    // Fed with the stage at 0 before the edit, then once after it.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("lastPacket");

    const QString ccOff = QStringLiteral("Trevasko Share: B0 07 00");
    const QString ccOn = QStringLiteral("Trevasko Share: B0 07 7F");
    const QString noteOff = QStringLiteral("Trevasko Share: 80 07 00");
    const QString noteOn = QStringLiteral("Trevasko Share: 90 07 64");
    for (const bool nav : {false, true}) {
        const char *row = nav ? "nav row" : "key row";
        const auto name = [row](const char *what) { return QByteArray(row) + ", " + what; };
        // The release after the slew is turned on from 0 while a key is
        // held: the slewer still stood at 0.
        QTest::newRow(name("CC, slew on, release"))
            << nav << "CC" << TurnOn::Slew << false << 127 << 0 << ccOff;
        QTest::newRow(name("Note Set, slew on, release"))
            << nav << "Note Set" << TurnOn::Slew << false << 127 << 0 << noteOff;
        // A row with a delay whose slew is turned on.
        QTest::newRow(name("CC, slew on behind a delay, release"))
            << nav << "CC" << TurnOn::SlewBehindDelay << false << 127 << 0 << ccOff;
        QTest::newRow(name("Note Set, slew on behind a delay, release"))
            << nav << "Note Set" << TurnOn::SlewBehindDelay << false << 127 << 0 << noteOff;
        QTest::newRow(name("Note Set, delay on, release"))
            << nav << "Note Set" << TurnOn::Delay << false << 127 << 0 << noteOff;
        // The slewer last arrived at 127 before the slew was turned off: a
        // press after it is turned on again must not be taken as reached.
        QTest::newRow(name("CC, slew on again, press"))
            << nav << "CC" << TurnOn::Slew << true << 0 << 127 << ccOn;
        QTest::newRow(name("Note Set, slew on again, press"))
            << nav << "Note Set" << TurnOn::Slew << true << 0 << 127 << noteOn;
    }
}

// A row sends with its slew (or delay) at 0, the time is turned on, the
// next value comes: it leaves, gliding from the last value that left, and
// a note the row began ends.
void TestModlineChain::slewOrDelayTurnedOnStartsFromTheLastValueOut()
{
    QFETCH(bool, navRow);
    QFETCH(QString, destination);
    QFETCH(TurnOn, turnOn);
    QFETCH(bool, slewedEarlier);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, lastPacket);

    ChainRig rig(1, navRow ? ModlineChain::Options::navRow() : ModlineChain::Options::keyRow());
    ModlineTransformValues values = chainValues(QStringLiteral("Linear"), destination);
    values.delay = turnOn == TurnOn::SlewBehindDelay ? 400 : 0;
    if (slewedEarlier) {
        values.slew = 3;
        rig.set(values);
        rig.feed(127);
        rig.time.advance(1000);
        values.slew = 0;
    }
    rig.set(values);
    rig.feed(before);
    rig.time.advance(1000);
    QVERIFY(!rig.log.take().isEmpty());

    if (turnOn == TurnOn::Delay)
        values.delay = 400;
    else
        values.slew = 3;
    rig.set(values);
    rig.feed(after);
    rig.time.advance(1000);
    const QStringList sent = rig.log.take();
    QVERIFY2(!sent.isEmpty(), "the value after the edit never left");
    QCOMPARE(sent.last(), lastPacket);
    if (destination == QLatin1String("CC")) {
        // A glide in one direction whose first step starts where the row
        // stood (one 1 ms step of a 3 ms slew is at most 43).
        QList<int> glide;
        for (const QString &packet : sent)
            glide << packet.section(QLatin1Char(' '), -1).toInt(nullptr, 16);
        QVERIFY(std::is_sorted(glide.begin(), glide.end()) ||
                std::is_sorted(glide.rbegin(), glide.rend()));
        QVERIFY2(qAbs(glide.first() - before) <= 43, qPrintable(QString::number(glide.first())));
    }
    QCOMPARE(rig.chain.soundingSetNotes(),
             int(after != 0 && destination == QLatin1String("Note Set")));
    QVERIFY(!rig.chain.hasValuesInFlight());
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

namespace {

// What a chain built with the options does in one scenario: the signals it
// sends its key (or nothing, on the nav pad), then the packets sent.
QStringList observe(Scenario scenario, const ModlineChain::Options &options)
{
    ChainRig rig(1, options);
    QStringList seen;
    const ModlineChain *chain = &rig.chain;
    QObject::connect(
        chain, &ModlineChain::hosted_signalSendModlineOutput, chain,
        [&](int row, int value) { seen << QStringLiteral("output %1 %2").arg(row).arg(value); });
    QObject::connect(chain, &ModlineChain::hosted_signalCounter, chain,
                     [&](const QString &what, int value) {
                         seen << QStringLiteral("counter %1 %2").arg(what).arg(value);
                     });
    QObject::connect(chain, &ModlineChain::hosted_signalYIncSet, chain,
                     [&](int value) { seen << QStringLiteral("y inc %1").arg(value); });
    QObject::connect(chain, &ModlineChain::hosted_signalXIncSet, chain,
                     [&](int value) { seen << QStringLiteral("x inc %1").arg(value); });
    LogCapture log;

    switch (scenario) {
    case Scenario::ModlineOutput:
        rig.set(chainValues(QStringLiteral("Linear"), QStringLiteral("None")));
        rig.feed(10);
        break;
    case Scenario::CounterTable:
        rig.set(chainValues(QStringLiteral("Counter Inc")));
        rig.feed(20);
        break;
    case Scenario::CounterReturn:
        rig.fields.table = QStringLiteral("Counter Inc");
        rig.set(chainValues(QStringLiteral("Counter Inc")));
        rig.chain.slotCounterReturn(5);
        break;
    case Scenario::YIncSet:
        rig.set(chainValues(QStringLiteral("Linear"), QStringLiteral("Y Inc Set")));
        rig.feed(30);
        break;
    case Scenario::XIncSet:
        rig.set(chainValues(QStringLiteral("Linear"), QStringLiteral("X Inc Set")));
        rig.feed(40);
        break;
    case Scenario::SlewedRepeats: {
        // The value handed to the slew element (60) is not a source value:
        // a source value of 60 that follows is still taken.
        ModlineTransformValues values = chainValues();
        values.gain = 2.0f;
        values.slew = 10;
        rig.set(values);
        rig.feed(30);
        rig.feed(60);
        seen << QStringLiteral("raw %1, target %2")
                    .arg(rig.chain.lastRaw())
                    .arg(rig.chain.slewer().slewTarget());
        break;
    }
    }
    for (const QString &packet : rig.log.take())
        seen << packet;
    for (const QString &warning : log.warnings())
        seen << warning.section(QLatin1Char(':'), 0, 0);
    return seen;
}

} // namespace

void TestModlineChain::navRowDifferences_data()
{
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QStringList>("keyRow");
    QTest::addColumn<QStringList>("navRow");

    QTest::newRow("outputs feed the key's sources and LEDs")
        << Scenario::ModlineOutput << QStringList{"output 1 10"} << QStringList();
    QTest::newRow("counter tables are the key's")
        << Scenario::CounterTable << QStringList{"counter Inc -1"} << QStringList{"WARNING"};
    QTest::newRow("counter values come from the key only")
        << Scenario::CounterReturn << QStringList{"output 1 5", "Trevasko Share: B0 07 05"}
        << QStringList();
    QTest::newRow("Y Inc Set presets the key's increment")
        << Scenario::YIncSet << QStringList{"y inc 30", "output 1 30"} << QStringList();
    QTest::newRow("X Inc Set presets the key's increment")
        << Scenario::XIncSet << QStringList{"x inc 40", "output 1 40"} << QStringList();
    QTest::newRow("slew leaves the repeat filter to source values (alike)")
        << Scenario::SlewedRepeats << QStringList{"raw 60, target 120"}
        << QStringList{"raw 60, target 120"};
}

// Key and nav rows share one chain; each row of the table is one of its
// deliberate differences, or a place where both behave alike.
void TestModlineChain::navRowDifferences()
{
    QFETCH(Scenario, scenario);
    QFETCH(QStringList, keyRow);
    QFETCH(QStringList, navRow);
    QCOMPARE(observe(scenario, ModlineChain::Options::keyRow()), keyRow);
    QCOMPARE(observe(scenario, ModlineChain::Options::navRow()), navRow);
}

QTEST_GUILESS_MAIN(TestModlineChain)
#include "tst_modlinechain.moc"
