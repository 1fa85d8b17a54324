// A cooker's value for a row reaches that row's chain once, and no other
// row's: key rows and nav rows alike, in the order the rows are served,
// with a row fed by another row's output served inside the feeding row.

#include "core/EngineServices.h"
#include "core/MenuVocabularies.h"
#include "core/TimerService.h"
#include "hosted/KeyEngine.h"
#include "hosted/MidiFormatOutput.h"
#include "hosted/NavEngine.h"
#include "hosted/Pedal.h"

#include <QSignalSpy>
#include <QTest>

#include <array>
#include <set>

namespace {

// Row i sends control change i + 1 of what it hears, unshaped.
template <typename Engine>
void sendWhatEachRowHears(Engine &engine,
                          MidiFormatOutput &formatter,
                          const std::array<const char *, 6> &sources)
{
    for (int row = 0; row < 6; ++row) {
        ModlineSettings settings;
        settings.transform = {true,      1.0f, 0, QStringLiteral("Linear"), 0, 127, 0, 0,
                              QStringLiteral("CC"), QString::fromLatin1(sources[size_t(row)])};
        settings.setMessageFields(ModlineDestination::CC,
                                  {QStringLiteral("Trevasko Share"), 1, row + 1, 0, QString()});
        engine.chain(row).refresh(settings);
        connectModlineToFormatter(&engine.chain(row), &formatter);
    }
}

// The rows that sent, as their controller numbers, in order, with values.
struct Sent
{
    explicit Sent(MidiFormatOutput &formatter)
    {
        formatter.setPacketSink([this](const MidiPortRef &, const MIDIPacket &packet) {
            rows.append({packet.data[1], packet.data[2]});
        });
    }
    QList<QPair<int, int>> take() { return std::exchange(rows, {}); }
    QList<QPair<int, int>> rows;
};

} // namespace

class RowDispatchTest : public QObject
{
    Q_OBJECT

private slots:
    void aKeysValuesReachTheirRowsOnceEach()
    {
        ManualTimerService time;
        KeyEngine engine(0, EngineServices::singleThreaded(time));
        MidiFormatOutput formatter;
        Sent sent(formatter);
        sendWhatEachRowHears(engine, formatter,
                             {"Pressure Live", "None", "Any Key Value", "Modline 1 Output",
                              "Foot On", "Pressure Live"});
        QSignalSpy served(&engine.dataCooker(), &DataCooker::signalTransformSource);

        // Key sources pass the repeat filter: a second delivery would send
        // a second packet.
        engine.dataCooker().slotReceiveKeyPressed(4);
        QCOMPARE(sent.take(), (QList<QPair<int, int>>{{3, 5}}));

        const int base = DataCooker::sensorBaseCcFor(0);
        for (int corner = 0; corner < 4; ++corner)
            engine.dataCooker().slotUpdateVals(base + corner, 100);
        // The first corner presses the key: the pressure to rows 1 and 6,
        // row 1's output to row 4 inside row 1's turn, the press to row 5.
        // Later corners leave the pressure and the press as they are.
        const int pressure = engine.dataCooker().pressureLive();
        QCOMPARE(sent.take(), (QList<QPair<int, int>>{
                                  {1, pressure}, {4, pressure}, {5, 127}, {6, pressure}}));

        // Observers still hear every value served, as the rows do.
        QVERIFY(!served.isEmpty());
        QCOMPARE(served.first(), (QVariantList{5, 2, QStringLiteral("Any Key Value")}));
    }

    void theNavPadsValuesReachTheirRowsOnceEach()
    {
        ManualTimerService time;
        NavEngine engine(EngineServices::singleThreaded(time));
        engine.setProgramChangeMode(false);
        MidiFormatOutput formatter;
        Sent sent(formatter);
        sendWhatEachRowHears(engine, formatter,
                             {"Nav S Foot On", "Nav N Foot On", "None", "Nav N Foot Off",
                              "Nav N Foot On", "Pedal"});

        engine.navCooker().slotUpdateVals(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 100);
        QCOMPARE(sent.take(), (QList<QPair<int, int>>{{1, 0}, {2, 1}, {4, 0}, {5, 1}}));
        engine.navCooker().slotUpdateVals(Pedal::kPedalCc, 70);
        QCOMPARE(sent.take(), (QList<QPair<int, int>>{{6, 70}}));
    }

    // Every text of the key and nav rows' menus in either mode names an id
    // of its own that names it back; any other text is unknown.
    void everyMenuTextNamesItsOwnId()
    {
        const QStringList sources = MenuVocabularies::hostedKeySources() +
                                    MenuVocabularies::hostedNavSources() +
                                    MenuVocabularies::standaloneKeySources() +
                                    MenuVocabularies::standaloneNavSources() +
                                    QStringList{QStringLiteral("Delta Trig")};
        std::set<ModlineSource> ids;
        for (const QString &text : sources) {
            const ModlineSource id = ModlineIds::source(text);
            QVERIFY2(id != ModlineSource::Unknown, qPrintable(text));
            QCOMPARE(ModlineIds::sourceText(id), text);
            ids.insert(id);
        }
        QCOMPARE(int(ids.size()), int(QSet<QString>(sources.cbegin(), sources.cend()).size()));
        const QStringList tables =
            MenuVocabularies::hostedKeyTables() + MenuVocabularies::standaloneTables();
        for (const QString &text : tables)
            QVERIFY2(ModlineIds::table(text) != ModlineTable::Unknown, qPrintable(text));
        for (const QString &text : MenuVocabularies::hostedDestinations())
            QVERIFY2(ModlineIds::destination(text) != ModlineDestination::Unknown, qPrintable(text));

        for (const char *text : {"", "pressure live", "Pressure Live ", "Key 10 Pressed", "MIDI I",
                                 "Lin", "Counter"}) {
            QCOMPARE(ModlineIds::source(QString::fromLatin1(text)), ModlineSource::Unknown);
            QCOMPARE(ModlineIds::table(QString::fromLatin1(text)), ModlineTable::Unknown);
            QCOMPARE(ModlineIds::destination(QString::fromLatin1(text)),
                     ModlineDestination::Unknown);
        }
        QCOMPARE(ModlineIds::midiInput(QStringLiteral("C")), ModlineSource(int(ModlineSource::MidiA) + 2));
        QCOMPARE(ModlineIds::midiInput(QStringLiteral("I")), ModlineSource::Unknown);
    }

    // A source text that names nothing known, and "None", are served
    // nothing, whoever offers a value under the same text.
    void aRowWhoseSourceNamesNothingSendsNothing()
    {
        ManualTimerService time;
        KeyEngine engine(0, EngineServices::singleThreaded(time));
        MidiFormatOutput formatter;
        Sent sent(formatter);
        sendWhatEachRowHears(engine, formatter,
                             {"pressure live", "", "None", "MIDI I", "Key 10 Pressed",
                              "Pressure Live"});
        const int base = DataCooker::sensorBaseCcFor(0);
        for (int corner = 0; corner < 4; ++corner)
            engine.dataCooker().slotUpdateVals(base + corner, 100);
        engine.dataCooker().slotReceiveKeyPressed(9);
        engine.dataCooker().slotReceiveMidiInput(5, QStringLiteral("I"));
        QCOMPARE(sent.take(),
                 (QList<QPair<int, int>>{{6, engine.dataCooker().pressureLive()}}));
        for (int row = 0; row < 5; ++row) {
            ModlineChain &chain = engine.chain(row);
            chain.slotTransformSource(50, row, chain.transformValues().source);
        }
        QCOMPARE(sent.take(), (QList<QPair<int, int>>{}));
    }

    // Menus refilled while values stream. A port menu's refill applies with
    // the next value; a source menu's waits for the row's next refresh (an
    // edit, a recall), which makes a row whose choice the menu lacks listen
    // to nothing. A refill that holds the choice again, refreshed, makes it
    // listen again.
    void aRefillChangesWhatARowListensToMidStream()
    {
        ManualTimerService time;
        KeyEngine engine(0, EngineServices::singleThreaded(time));
        MidiFormatOutput formatter;
        QStringList sent;
        formatter.setPacketSink([&sent](const MidiPortRef &port, const MIDIPacket &packet) {
            sent << QStringLiteral("%1: %2 %3").arg(port.text).arg(packet.data[1]).arg(
                        packet.data[2]);
        });
        const QStringList ports{QStringLiteral("Trevasko Share"), QStringLiteral("Synth")};
        engine.setRowPorts(ports);
        for (int row = 0; row < 2; ++row) {
            ModlineRowModel &model = engine.rowModel(row);
            const std::pair<const char *, QVariant> fields[] = {
                {"enable", true},          {"gain", 1.0},          {"offset", 0},
                {"table", "Linear"},       {"min", 0},             {"max", 127},
                {"slew", 0},               {"delay", 0},           {"destination", "CC"},
                {"source", row == 0 ? "Pressure Live" : "Foot On"},
                {"device", "Synth"},       {"channel", 1},         {"cc", row + 1}};
            for (const auto &[field, value] : fields)
                model.takeEdit(QLatin1String(field), value);
            connectModlineToFormatter(&engine.chain(row), &formatter);
        }
        DataCooker &cooker = engine.dataCooker();
        const int base = DataCooker::sensorBaseCcFor(0);
        const auto press = [&](int value) {
            for (int corner = 0; corner < 4; ++corner)
                cooker.slotUpdateVals(base + corner, value);
        };
        const auto pressed = [&cooker](const QString &port) {
            return QStringList{QStringLiteral("%1: 1 %2").arg(port).arg(cooker.pressureLive()),
                               port + QStringLiteral(": 2 127")};
        };
        press(100);
        QCOMPARE(std::exchange(sent, {}), pressed(QStringLiteral("Synth")));

        // The port menu loses "Synth": the rows send to no port from the
        // next value on.
        engine.setRowPorts({QStringLiteral("Trevasko Share")});
        press(0);
        QCOMPARE(std::exchange(sent, {}), (QStringList{": 1 0", ": 2 0"}));
        engine.setRowPorts(ports);

        QStringList sources = MenuVocabularies::hostedKeySources();
        sources.removeAll(QStringLiteral("Pressure Live"));
        engine.setRowMenus(sources, MenuVocabularies::hostedDestinations(),
                           MenuVocabularies::hostedKeyTables());
        press(100);
        QCOMPARE(std::exchange(sent, {}), pressed(QStringLiteral("Synth")));
        engine.rowModel(0).refresh();
        QCOMPARE(engine.chain(0).source(), ModlineSource::Unknown);
        press(60);
        press(0);
        QCOMPARE(std::exchange(sent, {}), QStringList{"Synth: 2 0"});

        engine.setRowMenus(MenuVocabularies::hostedKeySources(),
                           MenuVocabularies::hostedDestinations(),
                           MenuVocabularies::hostedKeyTables());
        engine.rowModel(0).refresh();
        QCOMPARE(engine.chain(0).source(), ModlineSource::PressureLive);
        press(90);
        QCOMPARE(std::exchange(sent, {}), pressed(QStringLiteral("Synth")));
    }
};

QTEST_GUILESS_MAIN(RowDispatchTest)
#include "tst_rowdispatch.moc"
