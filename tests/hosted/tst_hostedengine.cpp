// The hosted engine with no widget at all (QCoreApplication, manual clock,
// inline hosting): a factory preset with a few rows switched on, recalled
// into the engine, and played from sensor values to MIDI packets.

#include "ChainRig.h"

#include "LogCapture.h"
#include "core/SystemNames.h"
#include "hosted/DataCooker.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
#include "hosted/ModlineOwnerFront.h"
#include "hosted/NavDataCooker.h"
#include "hosted/NavEngine.h"
#include "presets/FactoryPreset.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

namespace {

constexpr int kKey = 2; // key 3

QVariantMap hostedPreset(const QString &name, const QVariantMap &changes)
{
    QVariantMap preset;
    FactoryPreset::setEntries(preset, FactoryPreset::Mode::Hosted);
    preset.insert(QStringLiteral("preset_name"), name);
    preset.insert(changes);
    return preset;
}

QString keyRow(int row, const char *field)
{
    return QStringLiteral("key%1_modline%2_%3").arg(kKey + 1).arg(row).arg(QLatin1String(field));
}

QString navRow(int row, const char *field)
{
    return QStringLiteral("nav_modline%1_%2").arg(row).arg(QLatin1String(field));
}

// Key 3's row 1 sends its pressure as CC 7 on channel 2; the nav pad, in
// modline mode, plays note 60 from its row 2 while north is held.
QVariantMap playingPreset(const QString &name, const QVariantMap &changes = {})
{
    QVariantMap preset = hostedPreset(
        name, {{keyRow(1, "enable"), 1},
               {keyRow(1, "source"), "Pressure Live"},
               {keyRow(1, "destination"), "CC"},
               {keyRow(1, "cc"), 7},
               {keyRow(1, "channel"), 2},
               {keyRow(1, "device"), "Trevasko Share"},
               {QStringLiteral("nav_modlinemode"), 0},
               {QStringLiteral("nav_counter_max"), 12},
               {navRow(2, "enable"), 1},
               {navRow(2, "source"), "Nav N Foot On"},
               {navRow(2, "gain"), 127.0},
               {navRow(2, "destination"), "Note Set"},
               {navRow(2, "note"), 60},
               {navRow(2, "velocity"), 100},
               {navRow(2, "device"), "Trevasko Share"}});
    preset.insert(changes);
    return preset;
}

struct EngineRig
{
    EngineRig()
    {
        for (int k = 0; k < trevasko::kKeyCount; ++k) {
            for (ModlineChain *chain : engine.key(k).chains())
                connectModlineToFormatter(chain, &formatter);
            // As the settings would: without a gain no key reacts.
            engine.key(k).dataCooker().slotSetGlobalGain(1.0f);
        }
        for (ModlineChain *chain : engine.nav().chains())
            connectModlineToFormatter(chain, &formatter);
    }

    void press(int pressure)
    {
        const int base = DataCooker::sensorBaseCcFor(kKey);
        for (int sensor = 0; sensor < 4; ++sensor)
            engine.key(kKey).dataCooker().slotUpdateVals(base + sensor, pressure);
    }
    void north(int value)
    {
        engine.nav().navCooker().slotUpdateVals(NavDataCooker::kSensorBaseCc + NavDataCooker::North,
                                                value);
    }

    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    HostedEngine engine{services};
    MidiFormatOutput formatter;
    PacketLog log{formatter};
};

} // namespace

class TestHostedEngine : public QObject
{
    Q_OBJECT

private slots:
    void playsARecalledPresetFromSensorsToPackets();
    void recallChecksEveryEntryBeforeUse();
    void recallReadsEntriesAsTheFieldsShowThem();
    void aRecallReportsEachCauseOnce();
    void headerEditsAreReadAsTheirRecallWouldRead();
    void anotherPresetEndsTheNotesOfTheOneLeft();
    void aKeyRowsOutputFeedsItsOtherRowsAndItsLeds();
    void aStoppedRowsLastValueInIsItsLastOut_data();
    void aStoppedRowsLastValueInIsItsLastOut();
    void rowsFedByAStoppedRowLetGoToo();
    void aTriggerPulseUpFallsAsTheRowsStop_data();
    void aTriggerPulseUpFallsAsTheRowsStop();
    void aStoppedNavRowsLastValueInIsItsLastOut_data();
    void aStoppedNavRowsLastValueInIsItsLastOut();
    void aNavDirectionHeldAsThePadLeavesModlineModeLetsGoForItsRows_data();
    void aNavDirectionHeldAsThePadLeavesModlineModeLetsGoForItsRows();
};

void TestHostedEngine::playsARecalledPresetFromSensorsToPackets()
{
    EngineRig rig;
    LogCapture log;
    rig.engine.recallPreset(playingPreset(QStringLiteral("A")));
    QVERIFY(!rig.engine.nav().isProgramChangeMode());
    QCOMPARE(rig.engine.key(kKey).currentPresetName(), QStringLiteral("A"));

    rig.press(127);
    rig.press(0);
    QCOMPARE(rig.log.take(),
             (QStringList{"Trevasko Share: B1 07 7F", "Trevasko Share: B1 07 00"}));

    rig.north(100);
    rig.north(0);
    QCOMPARE(rig.log.take(),
             (QStringList{"Trevasko Share: 90 3C 64", "Trevasko Share: 80 3C 00"}));
    QCOMPARE(log.warnings(), QStringList());
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

// A preset entry of the wrong type, out of range or outside its menu is
// read as the view would show it, with one warning per entry a field could
// not take; a number outside a field's range is only clamped.
void TestHostedEngine::recallChecksEveryEntryBeforeUse()
{
    EngineRig rig;
    LogCapture log;
    rig.engine.recallPreset(playingPreset(QStringLiteral("A"),
                                          {{keyRow(1, "gain"), qInf()},
                                           {keyRow(1, "cc"), 300},
                                           {navRow(2, "channel"), "two"},
                                           {navRow(3, "enable"), 1},
                                           {navRow(3, "source"), "Nav N Foot"},
                                           {navRow(3, "destination"), "CC"},
                                           {navRow(3, "device"), "Trevasko Share"}}));
    QCOMPARE(rig.engine.nav().chain(2).transformValues().source, QString());

    // The gain reads as 0, so every pressure sends 0, on controller 127.
    rig.press(127);
    const QStringList sent = rig.log.take();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(QSet<QString>(sent.cbegin(), sent.cend()),
             QSet<QString>{QStringLiteral("Trevasko Share: B1 7F 00")});
    // The channel reads as 0, on which the formatter sends nothing; the row
    // without a source hears nothing.
    rig.north(100);
    QCOMPARE(rig.log.take(), QStringList());

    const QStringList warnings = log.warnings();
    QCOMPARE(warnings.size(), 3);
    QVERIFY(warnings.at(0).contains(QLatin1String("\"key3_modline1_gain\" is not a finite number")));
    QVERIFY(warnings.at(1).contains(QLatin1String("\"nav_modline2_channel\" is not an integer")));
    QVERIFY(warnings.at(2).contains(QLatin1String("MIDI channel 0 is outside 1..16")));
}

// What the engine plays and shows from entries its fields would take: an
// integer and a real written as text, a number past a field's range, and names with
// characters the display cannot show; none of it is worth a warning.
void TestHostedEngine::recallReadsEntriesAsTheFieldsShowThem()
{
    EngineRig rig;
    LogCapture log;
    QVariantMap preset = playingPreset(QStringLiteral("A"),
                                       {{keyRow(1, "max"), "50"},
                                        {keyRow(1, "cc"), " 8 "},
                                        {keyRow(1, "gain"), "0.5"},
                                        {QStringLiteral("3_key_counter_max"), "5"},
                                        {QStringLiteral("3_key_name"), QString::fromUtf8("Zü€x")},
                                        {QStringLiteral("3_key_prefix"), QString::fromUtf8("é9")},
                                        {QStringLiteral("nav_name"), QString::fromUtf8("N\tav1")},
                                        {QStringLiteral("nav_prefix"), QString::fromUtf8("€")},
                                        {QStringLiteral("nav_counter_min"), "3"}});
    // The factory preset's own pad maximum, which the field holds as 12.
    preset.insert(QStringLiteral("nav_counter_max"), 127);
    rig.engine.recallPreset(preset);

    // Half of 127 by the gain, held at the maximum of 50.
    rig.press(127);
    rig.press(0);
    QCOMPARE(rig.log.take(),
             (QStringList{"Trevasko Share: B1 08 32", "Trevasko Share: B1 08 00"}));
    KeyEngine &key = rig.engine.key(kKey);
    QCOMPARE(key.counterLimits().max, 5);
    QCOMPARE(key.alphaNumManager().keyName(), QStringLiteral("Zx"));
    QCOMPARE(key.alphaNumManager().displayPrefix(), QStringLiteral("9"));
    NavEngine &nav = rig.engine.nav();
    QCOMPARE(nav.alphaNumManager().keyName(), QStringLiteral("Nav"));
    QCOMPARE(nav.alphaNumManager().displayPrefix(), QString());
    QCOMPARE(nav.counterLimits().min, 3);
    QCOMPARE(nav.counterLimits().max, 12);
    QCOMPARE(log.warnings(), QStringList());

    // The pad's mode is an integer entry too.
    QVERIFY(!nav.isProgramChangeMode());
    preset.insert(QStringLiteral("nav_modlinemode"), QStringLiteral("1"));
    rig.engine.recallPreset(preset);
    QVERIFY(nav.isProgramChangeMode());
}

// An entry no field could take is reported once per recall of its preset:
// the engine recalls the preset playing again each time the ports change,
// and that recall reports only a cause the last one did not; another
// preset's recall, and a return, report afresh.
void TestHostedEngine::aRecallReportsEachCauseOnce()
{
    EngineRig rig;
    LogCapture log;
    const QString channel = QStringLiteral("\"key3_modline1_channel\" is not an integer");
    const QString gain = QStringLiteral("\"nav_modline2_gain\" is not a real");
    const auto reported = [&log](const QString &cause) {
        int n = 0;
        for (const QString &line : log.warnings())
            n += line.contains(cause) ? 1 : 0;
        return n;
    };
    QVariantMap a = playingPreset(QStringLiteral("A"), {{keyRow(1, "channel"), "two"}});

    rig.engine.recallPreset(a);
    rig.engine.recallPreset(a);
    QCOMPARE(log.warnings().size(), 1);
    QCOMPARE(reported(channel), 1);

    // An edit since gives a cause of its own.
    a.insert(navRow(2, "gain"), "half");
    rig.engine.recallPreset(a);
    QCOMPARE(log.warnings().size(), 2);
    QCOMPARE(reported(gain), 1);

    QVariantMap b = a;
    b.insert(QStringLiteral("preset_name"), QStringLiteral("B"));
    rig.engine.recallPreset(b);
    rig.engine.recallPreset(a);
    QCOMPARE(reported(channel), 3);
    QCOMPARE(reported(gain), 3);
    QCOMPARE(log.warnings().size(), 6);
}

// An edit that reaches the engine from a caller other than a field (a
// script, a paste) takes the field's range, length and characters, as a
// recall of the stored entry would; the view's front stores it as given.
void TestHostedEngine::headerEditsAreReadAsTheirRecallWouldRead()
{
    EngineRig rig;
    rig.engine.recallPreset(playingPreset(QStringLiteral("A")));
    KeyEngine &key = rig.engine.key(kKey);
    NavEngine &nav = rig.engine.nav();
    ModlineOwnerFront keyFront(key);
    ModlineOwnerFront navFront(nav);
    QList<QVariantList> stored;
    for (ModlineOwnerFront *front : {&keyFront, &navFront}) {
        QObject::connect(front, &ModlineOwnerFront::signalStoreValue, front,
                         [&stored](const QString &name, const QVariant &value, int presetNum) {
                             stored << QVariantList{name, value, presetNum};
                         });
    }
    keyFront.editHeader(QStringLiteral("name"), QString::fromUtf8("Zü€xyz"));
    keyFront.editHeader(QStringLiteral("counter_max"), 300);
    keyFront.editHeader(QStringLiteral("counter_min"), QStringLiteral("4"));
    navFront.editHeader(QStringLiteral("prefix"), QString::fromUtf8("€P9"));
    navFront.editHeader(QStringLiteral("counter_max"), 50);
    QCOMPARE(key.alphaNumManager().keyName(), QStringLiteral("Zx"));
    QCOMPARE(key.counterLimits().max, 127);
    QCOMPARE(key.counterLimits().min, 4);
    QCOMPARE(nav.alphaNumManager().displayPrefix(), QStringLiteral("P"));
    QCOMPARE(nav.counterLimits().max, 12);

    // The pad's mode: 0 and 1 choose it, another number keeps it; a key's
    // header holds no mode.
    navFront.editHeader(QStringLiteral("modlinemode"), 1);
    QVERIFY(nav.isProgramChangeMode());
    navFront.editHeader(QStringLiteral("modlinemode"), 7);
    QVERIFY(nav.isProgramChangeMode());
    navFront.editHeader(QStringLiteral("modlinemode"), 0);
    QVERIFY(!nav.isProgramChangeMode());
    // Every edit is stored as given, into the current preset, whatever the
    // engine takes of it.
    QCOMPARE(stored.size(), 8);
    QCOMPARE(stored.at(0),
             (QVariantList{QStringLiteral("3_key_name"), QString::fromUtf8("Zü€xyz"), -1}));
    QCOMPARE(stored.at(1), (QVariantList{QStringLiteral("3_key_counter_max"), 300, -1}));
    QCOMPARE(stored.at(4), (QVariantList{QStringLiteral("nav_counter_max"), 50, -1}));
    QCOMPARE(stored.at(6), (QVariantList{QStringLiteral("nav_modlinemode"), 7, -1}));
}

void TestHostedEngine::anotherPresetEndsTheNotesOfTheOneLeft()
{
    EngineRig rig;
    rig.engine.recallPreset(playingPreset(QStringLiteral("A")));
    rig.north(100);
    rig.log.take();
    // The same preset again keeps its rows, and their notes play on.
    rig.engine.recallPreset(playingPreset(QStringLiteral("A")));
    QCOMPARE(rig.log.take(), QStringList());
    rig.engine.recallPreset(playingPreset(QStringLiteral("B")));
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: 80 3C 00"});
    QCOMPARE(rig.engine.nav().chain(1).soundingSetNotes(), 0);
}

// A key row's output reaches the key's cooker, which offers it to the other
// rows ("Modline 1 Output"), and the key's LED manager, in that order and
// through no connection of the window's.
void TestHostedEngine::aKeyRowsOutputFeedsItsOtherRowsAndItsLeds()
{
    EngineRig rig;
    rig.engine.recallPreset(playingPreset(QStringLiteral("A"),
                                          {{keyRow(1, "ledgreen"), "True"},
                                           {keyRow(2, "enable"), 1},
                                           {keyRow(2, "source"), "Modline 1 Output"},
                                           {keyRow(2, "destination"), "CC"},
                                           {keyRow(2, "cc"), 8},
                                           {keyRow(2, "channel"), 2},
                                           {keyRow(2, "device"), "Trevasko Share"}}));
    QList<bool> ledOn;
    QObject::connect(&rig.engine.key(kKey).ledManager(), &LEDManager::signalSendLEDControl,
                     &rig.engine, [&] {
                         ledOn << rig.engine.key(kKey).ledManager().modlineLedState(0);
                     });
    rig.press(127);
    QCOMPARE(rig.log.take(),
             (QStringList{"Trevasko Share: B1 07 7F", "Trevasko Share: B1 08 7F"}));
    rig.press(0);
    QCOMPARE(rig.log.take(),
             (QStringList{"Trevasko Share: B1 07 00", "Trevasko Share: B1 08 00"}));
    QCOMPARE(ledOn, (QList<bool>{true, false}));
}

// How a key row stops while its release is in flight.
enum class RowStop { Recall, DeviceGone, Disabled, Standalone };

Q_DECLARE_METATYPE(RowStop)

void TestHostedEngine::aStoppedRowsLastValueInIsItsLastOut_data()
{
    QTest::addColumn<RowStop>("stop");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("slew");
    QTest::addColumn<int>("delay");
    // The packets of the press, then of the release: the release's leaves
    // at once as the row stops.
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("released");

    const struct
    {
        const char *name;
        RowStop stop;
    } stops[] = {{"another preset", RowStop::Recall},
                 {"device gone", RowStop::DeviceGone},
                 {"row disabled", RowStop::Disabled},
                 {"standalone mode", RowStop::Standalone}};
    const struct
    {
        const char *name;
        int slew;
        int delay;
    } times[] = {{"slew", 40, 0}, {"delay", 0, 300}, {"slew and delay", 40, 300}};
    const struct
    {
        const char *destination;
        const char *pressed;
        const char *released;
    } destinations[] = {{"CC", "B1 07 7F", "B1 07 00"},
                        {"Pitch Bend", "E1 00 7F", "E1 00 00"},
                        {"Note Set", "91 3C 64", "81 3C 00"}};
    for (const auto &stop : stops) {
        for (const auto &time : times) {
            for (const auto &d : destinations) {
                QTest::addRow("%s, %s, %s", d.destination, time.name, stop.name)
                    << stop.stop << QString::fromLatin1(d.destination) << time.slew << time.delay
                    << QStringLiteral("Trevasko Share: ") + QLatin1String(d.pressed)
                    << QStringLiteral("Trevasko Share: ") + QLatin1String(d.released);
            }
        }
    }
}

// Key 3's row 1 plays a press, then the key lets go and the row stops while
// the release is still in its slew or delay: a preset change (to one whose
// row 1 sends elsewhere), the device going away (which lets the key go
// itself), the row disabled. The release reaches the listener at once,
// where the row sent before; nothing follows, however long the clock runs.
// Back on the row, a full press and release play as ever.
void TestHostedEngine::aStoppedRowsLastValueInIsItsLastOut()
{
    QFETCH(RowStop, stop);
    QFETCH(QString, destination);
    QFETCH(int, slew);
    QFETCH(int, delay);
    QFETCH(QString, pressed);
    QFETCH(QString, released);

    EngineRig rig;
    const QVariantMap playing = playingPreset(QStringLiteral("A"),
                                              {{keyRow(1, "destination"), destination},
                                               {keyRow(1, "note"), 60},
                                               {keyRow(1, "velocity"), 100},
                                               {keyRow(1, "slew"), slew},
                                               {keyRow(1, "delay"), delay}});
    rig.engine.recallPreset(playing);
    const auto playAndLetGo = [&] {
        rig.press(127);
        rig.time.advance(1000);
        const QStringList sent = rig.log.take();
        QVERIFY2(!sent.isEmpty(), "the press never left");
        QCOMPARE(sent.last(), pressed);
    };
    playAndLetGo();

    switch (stop) {
    case RowStop::Recall:
        rig.press(0);
        rig.engine.recallPreset(playingPreset(QStringLiteral("B"), {{keyRow(1, "channel"), 5}}));
        break;
    case RowStop::DeviceGone:
        rig.engine.releaseAll();
        rig.engine.endSoundingNotes();
        break;
    case RowStop::Disabled:
        rig.press(0);
        rig.engine.key(kKey).rowModel(0).takeEdit(QStringLiteral("enable"), false);
        break;
    case RowStop::Standalone:
        // The key is still held: in standalone mode no release would come.
        rig.engine.setMode(QString(trevasko::kStandaloneMode));
        break;
    }
    QCOMPARE(rig.log.take(), QStringList{released});
    rig.time.advance(10000);
    QCOMPARE(rig.log.take(), QStringList());
    QCOMPARE(rig.time.activeTimerCount(), 0);

    if (stop == RowStop::Standalone) {
        rig.engine.setMode(QString(trevasko::kHostedMode));
        rig.engine.recallPreset(playing);
    }
    if (stop == RowStop::Recall)
        rig.engine.recallPreset(playing);
    else if (stop == RowStop::Disabled)
        rig.engine.key(kKey).rowModel(0).takeEdit(QStringLiteral("enable"), true);
    rig.log.take();
    playAndLetGo();
    rig.press(0);
    rig.time.advance(1000);
    const QStringList sent = rig.log.take();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last(), released);
}

// Row 2 listens to row 1's output, each with a slew: as the device goes
// away, row 1's release leaves at once and reaches row 2, whose own glide
// then leaves at once too.
void TestHostedEngine::rowsFedByAStoppedRowLetGoToo()
{
    EngineRig rig;
    rig.engine.recallPreset(playingPreset(QStringLiteral("A"),
                                          {{keyRow(1, "slew"), 400},
                                           {keyRow(2, "enable"), 1},
                                           {keyRow(2, "source"), "Modline 1 Output"},
                                           {keyRow(2, "destination"), "CC"},
                                           {keyRow(2, "cc"), 8},
                                           {keyRow(2, "channel"), 2},
                                           {keyRow(2, "slew"), 400},
                                           {keyRow(2, "device"), "Trevasko Share"}}));
    rig.press(127);
    rig.time.advance(2000);
    const QStringList glides = rig.log.take();
    QVERIFY(glides.contains(QStringLiteral("Trevasko Share: B1 07 7F")));
    QCOMPARE(glides.last(), QStringLiteral("Trevasko Share: B1 08 7F"));
    rig.engine.releaseAll();
    rig.time.advance(50);
    rig.log.take();
    rig.engine.endSoundingNotes();
    QCOMPARE(rig.log.take(),
             (QStringList{"Trevasko Share: B1 07 00", "Trevasko Share: B1 08 00"}));
    rig.time.advance(10000);
    QCOMPARE(rig.log.take(), QStringList());
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

void TestHostedEngine::aStoppedNavRowsLastValueInIsItsLastOut_data()
{
    QTest::addColumn<bool>("deviceGone");
    QTest::newRow("device gone") << true;
    QTest::newRow("program change mode") << false;
}

// The nav pad's row 2 sends north's foot as CC 9 on channel 3, with a slew
// and a delay. North is let go and the row stops while the release is in
// flight: as the device goes away (which lets north go itself), or as the
// pad leaves modline mode, after which no release would reach the row. The
// release leaves at once and nothing follows.
void TestHostedEngine::aStoppedNavRowsLastValueInIsItsLastOut()
{
    QFETCH(bool, deviceGone);

    EngineRig rig;
    rig.engine.recallPreset(playingPreset(QStringLiteral("A"),
                                          {{navRow(2, "destination"), "CC"},
                                           {navRow(2, "cc"), 9},
                                           {navRow(2, "channel"), 3},
                                           {navRow(2, "slew"), 40},
                                           {navRow(2, "delay"), 300}}));
    rig.north(127);
    rig.time.advance(1000);
    const QStringList pressed = rig.log.take();
    QVERIFY(!pressed.isEmpty());
    QCOMPARE(pressed.last(), QStringLiteral("Trevasko Share: B2 09 7F"));

    if (deviceGone) {
        rig.engine.releaseAll();
        rig.engine.endSoundingNotes();
    } else {
        rig.north(0);
        rig.engine.nav().setProgramChangeMode(true);
    }
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B2 09 00"});
    rig.time.advance(10000);
    QCOMPARE(rig.log.take(), QStringList());
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

void TestHostedEngine::aNavDirectionHeldAsThePadLeavesModlineModeLetsGoForItsRows_data()
{
    QTest::addColumn<bool>("byRecall");
    QTest::addColumn<int>("slew");
    QTest::addColumn<int>("delay");
    QTest::newRow("modlinemode edit") << false << 0 << 0;
    QTest::newRow("modlinemode edit, slew and delay") << false << 40 << 300;
    QTest::newRow("recall in program change mode") << true << 0 << 0;
    QTest::newRow("recall in program change mode, slew and delay") << true << 40 << 300;
}

// North is held while the pad leaves modline mode, by its header's edit or
// by a recall of a preset in program change mode: the rows, which no
// release would reach any more, hear north let go as they stop, so the
// nav row's CC 9 falls to 0 at once and nothing follows. The foot still on
// the pad steps no program counter afresh.
void TestHostedEngine::aNavDirectionHeldAsThePadLeavesModlineModeLetsGoForItsRows()
{
    QFETCH(bool, byRecall);
    QFETCH(int, slew);
    QFETCH(int, delay);

    EngineRig rig;
    const QVariantMap changes{{navRow(2, "destination"), "CC"},
                              {navRow(2, "cc"), 9},
                              {navRow(2, "channel"), 3},
                              {navRow(2, "slew"), slew},
                              {navRow(2, "delay"), delay}};
    rig.engine.recallPreset(playingPreset(QStringLiteral("A"), changes));
    rig.north(127);
    rig.time.advance(1000);
    const QStringList pressed = rig.log.take();
    QVERIFY(!pressed.isEmpty());
    QCOMPARE(pressed.last(), QStringLiteral("Trevasko Share: B2 09 7F"));
    NavEngine &nav = rig.engine.nav();
    const int counter = nav.navCooker().navCounter();

    if (byRecall) {
        QVariantMap programChange = playingPreset(QStringLiteral("B"), changes);
        programChange.insert(QStringLiteral("nav_modlinemode"), 1);
        rig.engine.recallPreset(programChange);
    } else {
        nav.takeHeaderEdit(QStringLiteral("modlinemode"), 1);
    }
    QVERIFY(nav.isProgramChangeMode());
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B2 09 00"});
    rig.north(120);
    rig.north(0);
    rig.time.advance(10000);
    QCOMPARE(rig.log.take(), QStringList());
    QCOMPARE(rig.time.activeTimerCount(), 0);
    QCOMPARE(nav.navCooker().navCounter(), counter);
}

void TestHostedEngine::aTriggerPulseUpFallsAsTheRowsStop_data()
{
    QTest::addColumn<RowStop>("stop");
    QTest::newRow("another preset") << RowStop::Recall;
    QTest::newRow("device gone") << RowStop::DeviceGone;
    QTest::newRow("standalone mode") << RowStop::Standalone;
}

// Key 3's fast trigger holds the sustain pedal (controller 64) down for its
// pulse; the key is tapped and the rows stop within the pulse: its end
// reaches the row at once, before it stops, and never comes again.
void TestHostedEngine::aTriggerPulseUpFallsAsTheRowsStop()
{
    QFETCH(RowStop, stop);
    EngineRig rig;
    rig.engine.recallPreset(playingPreset(
        QStringLiteral("A"), {{keyRow(1, "source"), "Fast Trig"}, {keyRow(1, "cc"), 64}}));
    rig.press(127);
    rig.press(0);
    rig.time.advance(10);
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B1 40 7F"});

    switch (stop) {
    case RowStop::Recall:
        // Whose row 1 listens to the pressure.
        rig.engine.recallPreset(playingPreset(QStringLiteral("B")));
        break;
    case RowStop::DeviceGone:
        rig.engine.letGoAndStopRows();
        break;
    case RowStop::Standalone:
        rig.engine.setMode(QString(trevasko::kStandaloneMode));
        break;
    case RowStop::Disabled:
        break;
    }
    QCOMPARE(rig.log.take(), QStringList{"Trevasko Share: B1 40 00"});
    rig.time.advance(1000);
    QCOMPARE(rig.log.take(), QStringList());
    QCOMPARE(rig.time.activeTimerCount(), 0);
}

QTEST_GUILESS_MAIN(TestHostedEngine)
#include "tst_hostedengine.moc"
