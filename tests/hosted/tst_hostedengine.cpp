// The hosted engine with no widget at all (QCoreApplication, manual clock,
// inline hosting): a factory preset with a few rows switched on, recalled
// into the engine, and played from sensor values to MIDI packets.

#include "ChainRig.h"

#include "LogCapture.h"
#include "hosted/DataCooker.h"
#include "hosted/HostedEngine.h"
#include "hosted/KeyEngine.h"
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
        for (int k = 0; k < HostedEngine::kKeys; ++k) {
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
        engine.nav().navCooker().slotUpdateVals(NavDataCooker::sensorBaseCc + NavDataCooker::North,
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
    void headerEditsAreReadAsTheirRecallWouldRead();
    void anotherPresetEndsTheNotesOfTheOneLeft();
    void aKeyRowsOutputFeedsItsOtherRowsAndItsLeds();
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

// What the engine plays and shows from entries its fields would take: a
// number written as text, a number past a field's range, and names with
// characters the display cannot show; none of it is worth a warning.
void TestHostedEngine::recallReadsEntriesAsTheFieldsShowThem()
{
    EngineRig rig;
    LogCapture log;
    QVariantMap preset = playingPreset(QStringLiteral("A"),
                                       {{keyRow(1, "max"), "90"},
                                        {keyRow(1, "cc"), " 8 "},
                                        {QStringLiteral("3_key_counter_max"), "5"},
                                        {QStringLiteral("3_key_name"), QString::fromUtf8("Zü€x")},
                                        {QStringLiteral("3_key_prefix"), QString::fromUtf8("é9")},
                                        {QStringLiteral("nav_name"), QString::fromUtf8("N\tav1")},
                                        {QStringLiteral("nav_prefix"), QString::fromUtf8("€")},
                                        {QStringLiteral("nav_counter_min"), "3"}});
    // The factory preset's own pad maximum, which the field holds as 12.
    preset.insert(QStringLiteral("nav_counter_max"), 127);
    rig.engine.recallPreset(preset);

    rig.press(127);
    rig.press(0);
    QCOMPARE(rig.log.take(),
             (QStringList{"Trevasko Share: B1 08 5A", "Trevasko Share: B1 08 00"}));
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

// An edit that reaches the engine from a caller other than a field (a
// script, a paste) takes the field's range, length and characters, as a
// recall of the stored entry would.
void TestHostedEngine::headerEditsAreReadAsTheirRecallWouldRead()
{
    EngineRig rig;
    rig.engine.recallPreset(playingPreset(QStringLiteral("A")));
    QStringList stored;
    for (ModlineOwnerEngine *owner :
         {static_cast<ModlineOwnerEngine *>(&rig.engine.key(kKey)),
          static_cast<ModlineOwnerEngine *>(&rig.engine.nav())}) {
        QObject::connect(owner, &ModlineOwnerEngine::signalStoreValue, owner,
                         [&stored](const QString &name, const QVariant &) { stored << name; });
    }
    KeyEngine &key = rig.engine.key(kKey);
    NavEngine &nav = rig.engine.nav();
    key.editHeader(QStringLiteral("name"), QString::fromUtf8("Zü€xyz"));
    key.editHeader(QStringLiteral("counter_max"), 300);
    key.editHeader(QStringLiteral("counter_min"), QStringLiteral("4"));
    nav.editHeader(QStringLiteral("prefix"), QString::fromUtf8("€P9"));
    nav.editHeader(QStringLiteral("counter_max"), 50);
    QCOMPARE(key.alphaNumManager().keyName(), QStringLiteral("Zx"));
    QCOMPARE(key.counterLimits().max, 127);
    QCOMPARE(key.counterLimits().min, 4);
    QCOMPARE(nav.alphaNumManager().displayPrefix(), QStringLiteral("P"));
    QCOMPARE(nav.counterLimits().max, 12);

    // The pad's mode: 0 and 1 choose it, another number keeps it; a key's
    // header holds no mode.
    nav.editHeader(QStringLiteral("modlinemode"), 1);
    QVERIFY(nav.isProgramChangeMode());
    nav.editHeader(QStringLiteral("modlinemode"), 7);
    QVERIFY(nav.isProgramChangeMode());
    nav.editHeader(QStringLiteral("modlinemode"), 0);
    QVERIFY(!nav.isProgramChangeMode());
    // Every edit is stored as given, whatever the engine takes of it.
    QCOMPARE(stored.size(), 8);
    QCOMPARE(stored.first(), QStringLiteral("3_key_name"));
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

QTEST_GUILESS_MAIN(TestHostedEngine)
#include "tst_hostedengine.moc"
