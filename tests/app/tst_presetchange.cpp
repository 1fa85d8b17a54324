// A preset change heard from outside, on "Trevasko Share": every key and the
// nav pad let the preset left go (values in flight leaving, notes ending)
// before any of them plays the incoming preset's start values, so a
// destination the two presets share ends on the incoming one's.

#include "app/AppLook.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"
#include "settings/FactorySettings.h"

#include "ShareListener.h"
#include "WindowRig.h"
#include "WireLedger.h"

#include <QComboBox>
#include <QTest>

namespace {

// One enabled row, linear and full range, sending to the share on channel 1,
// with more of its entries (named without the row's prefix).
QVariantMap sendingRow(const QString &prefix,
                       const QString &source,
                       const QString &destination,
                       const QVariantMap &more)
{
    QVariantMap row{{prefix + "enable", true},
                    {prefix + "source", source},
                    {prefix + "gain", 1.0},
                    {prefix + "table", "Linear"},
                    {prefix + "min", 0},
                    {prefix + "max", 127},
                    {prefix + "destination", destination},
                    {prefix + "channel", 1},
                    {prefix + "velocity", 100},
                    {prefix + "device", QString(trevasko::kShareName)}};
    for (auto entry = more.cbegin(); entry != more.cend(); ++entry)
        row.insert(prefix + entry.key(), entry.value());
    return row;
}

QVariantMap presetOf(const QString &name, const QList<QVariantMap> &rows)
{
    QVariantMap preset = factoryPreset(QStringLiteral("hosted"), name);
    preset.insert(QStringLiteral("nav_modlinemode"), 0);
    for (const QVariantMap &row : rows)
        preset.insert(row);
    return preset;
}

// "HELD": key 2 sends its pressure as controller 20 with a slow slew and
// plays note 60 while down; north does the same on controller 21 and note
// 61. "START": key 1 starts those four destinations ("Init Always"):
// controllers 20 and 21 at 64, notes 60 and 61.
QVariantMap sharedDestinationsLibrary()
{
    const auto start = [](int value, const char *number, int at) {
        return QVariantMap{{"initmode", "Always"}, {"initvalue", value}, {number, at}};
    };
    return libraryOf(
        {presetOf("HELD", {sendingRow("key2_modline1_", "Pressure Live", "CC",
                                      {{"cc", 20}, {"slew", 1000}}),
                           sendingRow("key2_modline2_", "Foot On", "Note Set", {{"note", 60}}),
                           sendingRow("nav_modline1_", "Nav N Foot On", "CC",
                                      {{"cc", 21}, {"gain", 127.0}, {"slew", 1000}}),
                           sendingRow("nav_modline2_", "Nav N Foot On", "Note Set",
                                      {{"note", 61}, {"gain", 127.0}})}),
         presetOf("START",
                  {sendingRow("key1_modline1_", "Foot On", "CC", start(64, "cc", 20)),
                   sendingRow("key1_modline2_", "Foot On", "Note Set", start(100, "note", 60)),
                   sendingRow("key1_modline3_", "Foot On", "CC", start(64, "cc", 21)),
                   sendingRow("key1_modline4_", "Foot On", "Note Set", start(100, "note", 61))})});
}

// The window on that library with the factory settings and the device
// plugged in, and an outside listener on the share.
struct ListenedRig : WindowRig
{
    ListenedRig()
        : WindowRig(2)
    {
        bundle.writePresetsFile(QStringLiteral("hosted_trevaskoadvanced.json"),
                                sharedDestinationsLibrary());
        bundle.writePresetsFile(QStringLiteral("hosted_setlist.json"),
                                setlistOf({QStringLiteral("HELD"), QStringLiteral("START")}));
        bundle.writePresetsFile(QStringLiteral("settings.json"), FactorySettings::document());
        device.setQueryReply(identityPacket(kBuild, kVersion));
        device.plug();
    }
    // The window goes while the listener it sends to is still there.
    ~ListenedRig() { window.reset(); }

    void hear()
    {
        midi.waitForDeliveries();
        for (const QByteArray &message : listener.take())
            share.hear(message);
    }

    ShareListener listener{midi};
    WireLedger share;
};

} // namespace

class TestPresetChange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppLook::apply(); }

    // Key 2 and north held, their controllers still gliding, as the preset
    // changes: key 1's start values come after what they let go.
    void theIncomingPresetsStartValuesComeAfterThePresetLeftLetGo()
    {
        ListenedRig rig;
        WireLedger &share = rig.share;
        rig.start();
        QVERIFY(rig.listener.listen());
        auto *presetMenu = rig.window->findChild<QComboBox *>(QStringLiteral("presetmenu"));
        QCOMPARE(presetMenu->currentText(), QStringLiteral("HELD"));

        const int key2 = DataCooker::sensorBaseCcFor(1);
        for (int cc = key2; cc < key2 + 4; ++cc)
            rig.device.sendControlChange(cc, 127);
        rig.device.sendControlChange(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 100);
        rig.settle();
        rig.hear();
        QCOMPARE(share.sounding(), (std::set<WireLedger::Note>{{0, 60}, {0, 61}}));
        // Both glides are under way.
        QVERIFY(share.controller(0, 20).value_or(127) < 127);
        QVERIFY(share.controller(0, 21).value_or(127) < 127);

        presetMenu->setCurrentIndex(presetMenu->findText(QStringLiteral("START")));
        rig.settle();
        rig.hear();
        QCOMPARE(share.controller(0, 20), std::optional<int>(64));
        QCOMPARE(share.controller(0, 21), std::optional<int>(64));
        QCOMPARE(share.sounding(), (std::set<WireLedger::Note>{{0, 60}, {0, 61}}));

        // Let go under "START", whose key 2 and nav rows are off: nothing moves.
        for (int cc = key2; cc < key2 + 4; ++cc)
            rig.device.sendControlChange(cc, 0);
        rig.device.sendControlChange(NavDataCooker::kSensorBaseCc + NavDataCooker::North, 0);
        rig.settle();
        rig.hear();
        QCOMPARE(share.controller(0, 20), std::optional<int>(64));
        QCOMPARE(share.controller(0, 21), std::optional<int>(64));
        QCOMPARE(share.sounding(), (std::set<WireLedger::Note>{{0, 60}, {0, 61}}));
    }
};

QTEST_MAIN(TestPresetChange)
#include "tst_presetchange.moc"
