// A cooker's value for a row reaches that row's chain once, and no other
// row's: key rows and nav rows alike, in the order the rows are served,
// with a row fed by another row's output served inside the feeding row.

#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/KeyEngine.h"
#include "hosted/MidiFormatOutput.h"
#include "hosted/NavEngine.h"

#include <QSignalSpy>
#include <QTest>

#include <array>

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

        engine.navCooker().slotUpdateVals(NavDataCooker::sensorBaseCc + NavDataCooker::North, 100);
        QCOMPARE(sent.take(), (QList<QPair<int, int>>{{1, 0}, {2, 1}, {4, 0}, {5, 1}}));
        engine.navCooker().slotUpdateVals(NavDataCooker::pedalCc, 70);
        QCOMPARE(sent.take(), (QList<QPair<int, int>>{{6, 70}}));
    }
};

QTEST_GUILESS_MAIN(RowDispatchTest)
#include "tst_rowdispatch.moc"
