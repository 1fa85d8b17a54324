// The settings document with no widget at all: what it reads, the one save
// at the deadline after a burst of edits, what it sends after a recall, and
// a damaged file kept aside.

#include "SettingsFixture.h"

#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "hosted/DataCooker.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsWiring.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Wraps a map of settings under the "Global" key, the single top-level entry of the document the
// tests read and write.
QVariantMap doc(const QVariantMap &global)
{
    return {{QStringLiteral("Global"), global}};
}

// What the document sends, as "name(value)" or "name(key,value)".
struct Sent : QObject
{
    // Records each signal as one text entry, in the order the document emits them, so a test can
    // compare a whole send sequence with one list.
    explicit Sent(SettingsDocument &d)
    {
        // Per-key signals carry a key index and a value; the index is zero-based, so key1's
        // settings appear as index 0.
        const auto key = [this](const char *name) {
            return [this, name](int k, int v) {
                log << QStringLiteral("%1(%2,%3)").arg(name).arg(k).arg(v);
            };
        };
        // Single-value signals go through QVariant::toString, so a bool logs as "true"/"false" and
        // an int as digits; that is why "scene(true)" and "safety(1)" differ in form.
        const auto one = [this](const char *name) {
            return [this, name](auto v) {
                log << QStringLiteral("%1(%2)").arg(name, QVariant(v).toString());
            };
        };
        connect(&d, &SettingsDocument::signalSetKeyOnThresh, this, key("on"));
        connect(&d, &SettingsDocument::signalSetKeyXDeadZone, this, key("xdead"));
        connect(&d, &SettingsDocument::signalSetNavNorthOnThresh, this, one("navNOn"));
        connect(&d, &SettingsDocument::signalSetNavYIncAccel, this, one("navYAccel"));
        // The gain signal is logged on its own and converts its float to double; the test expects
        // "gain(0.29)".
        connect(&d, &SettingsDocument::signalSetGlobalGain, this,
                [this](float gain) { log << QStringLiteral("gain(%1)").arg(double(gain)); });
        connect(&d, &SettingsDocument::signalSetKeySafetyMode, this, one("safety"));
        connect(&d, &SettingsDocument::signalSetSceneChanging, this, one("scene"));
        connect(&d, &SettingsDocument::signalSetBacklight, this, one("backlight"));
        connect(&d, &SettingsDocument::signalSetSensorResponse, this, one("response"));
    }
    QStringList log;
};

} // namespace

class SettingsDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheFileAndSendsItAfterARecall()
    {
        SettingsBundle b;
        // Each bad value should be sent as an in-range int: 500 is sent as 127, "ten" as 0, 1e300
        // as 127, -5 as 0 and 12.6 as 13.
        const QVariantMap global{
            {"key1_settings_onthresh", 42},      {"key1_settings_xdead", 500}, // above the range
            {"key2_settings_onthresh", "ten"},                                 // not a number
            {"key3_settings_onthresh", 1e300},                                 // beyond an int
            {"nav_north_settings_onthresh", -5},                               // below the range
            {"nav_settings_yaccel", 12.6},       {"global_gain", 0.29},
            {"adjacentkeymode", true},           {"scenechange_enable", 1},
            {"sensorresponse_checkbox", true}};
        b.writeFile(JsonWriter().serialize(doc(global)));
        SettingsDocument d(b.services);
        d.slotReadSettings();
        // The document keeps what the file held, unconverted; only the sends are limited and
        // rounded.
        QCOMPARE(d.global(), global);
        d.slotSetMode(QStringLiteral("standalone"));

        Sent sent(d);
        QSignalSpy recalls(&d, &SettingsDocument::signalRecallSettings);
        d.slotRecallSettings();
        QCOMPARE(recalls.size(), 1);
        QCOMPARE(recalls.first().at(0).toMap(), global);
        // The per-key sends come in on/xdead pairs per key. The second comparison starts at entry
        // 20, after those pairs. A missing backlight entry is sent as false.
        QCOMPARE(sent.log.mid(0, 6), (QStringList{"on(0,42)", "xdead(0,127)", "on(1,0)",
                                                  "xdead(1,0)", "on(2,127)", "xdead(2,0)"}));
        QCOMPARE(sent.log.mid(20),
                 (QStringList{"navNOn(0)", "navYAccel(13)", "gain(0.29)", "safety(1)",
                              "scene(true)", "backlight(false)", "response(1)"}));
        // A recall changes nothing in the document and starts no save.
        QCOMPARE(d.global(), global);
        QVERIFY(!d.isSavePending());
        // No timer is left running, so a recall cannot lead to a later write.
        QCOMPARE(b.time.activeTimerCount(), 0);
    }

    void aKeyCookerHearsTheDocument()
    {
        SettingsBundle b;
        b.writeFile(JsonWriter().serialize(
            doc({{"global_gain", 2.0}, {"adjacentkeymode", true}, {"key3_settings_xaccel", 64}})));
        SettingsDocument d(b.services);
        // Index 2 makes this cooker listen for the key3 entries.
        DataCooker key3(2, b.services);
        // Wiring comes before the read and recall, so the cooker hears the first recall's sends.
        SettingsWiring::sendToKeyCooker(d, &key3);
        d.slotReadSettings();
        d.slotRecallSettings();
        QCOMPARE(key3.keySafetyMode(), 1);
        QCOMPARE(key3.incrementInterval(DataCooker::Axis::X), 25);
        // Gain 2.0, highest sensor.
        key3.slotUpdateVals(key3.sensorBaseCc(), 30);
        QCOMPARE(key3.pressureRaw(), 60);
        // An edit reaches the cooker with the save.
        d.restartSaveCountdown();
        d.slotStoreSettings(QStringLiteral("multiplekeymode"), true);
        QCOMPARE(key3.keySafetyMode(), 1);
        b.time.advance(SettingsDocument::kSaveDelayMs);
        QCOMPARE(key3.keySafetyMode(), 2);
    }

    void aBurstOfEditsIsSavedOnceAtTheDeadline()
    {
        SettingsBundle b;
        SettingsDocument d(b.services);
        d.slotReadSettings();
        d.slotRecallSettings();
        Sent sent(d);
        QSignalSpy saved(&d, &SettingsDocument::signalSaved);
        // Each edit restarts the countdown and then advances 100 ms. The edits land at 0, 100 and
        // 200 ms, and the loop ends at 300 ms.
        for (int value : {1, 2, 3}) {
            d.restartSaveCountdown();
            d.slotStoreSettings(QStringLiteral("key1_settings_onthresh"), value);
            b.time.advance(100);
        }
        // At 700 ms, still no write, and one timer is running: the deadline follows the last edit
        // and not the first.
        b.time.advance(400); // 500 ms after the last edit
        QVERIFY(b.fileBytes().isEmpty());
        QVERIFY(sent.log.isEmpty());
        QCOMPARE(b.time.activeTimerCount(), 1);
        b.time.advance(1);
        // With no file to start from, the saved document holds only the one edited entry.
        QCOMPARE(b.fileBytes(), JsonWriter().serialize(doc({{"key1_settings_onthresh", 3}})));
        QCOMPARE(saved.size(), 1);
        // The save sends every setting, with the edit.
        QCOMPARE(sent.log.first(), QStringLiteral("on(0,3)"));
        QCOMPARE(sent.log.filter(QStringLiteral("backlight")).size(), 1);
        QVERIFY(!d.isSavePending());
        QCOMPARE(b.time.activeTimerCount(), 0);
        // The one timer was used up, so waiting longer brings no second save.
        b.time.advance(5000);
        QCOMPARE(saved.size(), 1);
    }

    void aPendingSaveIsWrittenWhenTheDocumentGoes()
    {
        SettingsBundle b;
        {
            // The document exists only in this scope. Leaving the scope must still write the edit
            // that was waiting for its deadline.
            SettingsDocument d(b.services);
            d.slotReadSettings();
            d.restartSaveCountdown();
            d.slotStoreSettings(QStringLiteral("backlighting_enable"), true);
        }
        QCOMPARE(b.fileBytes(), JsonWriter().serialize(doc({{"backlighting_enable", true}})));
    }

    // The key safety follows the window's switches: the last one that holds
    // true on a recall, the one turned on by an edit, and the one already
    // selected when none is.
    void keySafetyFollowsTheSwitches()
    {
        SettingsBundle b;
        b.writeFile(JsonWriter().serialize(
            doc({{"keylockoutmode", true}, {"adjacentkeymode", true}, {"multiplekeymode", true}})));
        SettingsDocument d(b.services);
        d.slotReadSettings();
        d.slotRecallSettings();
        // With all three switches true, the last in order, multiple keys, wins.
        QCOMPARE(d.values().keySafety(), SettingsValues::MultipleKeys);
        // Single key clicked: multiple turns off, single on; the stale
        // adjacent entry does not take over.
        d.slotStoreSettings(QStringLiteral("multiplekeymode"), false);
        d.slotStoreSettings(QStringLiteral("keylockoutmode"), true);
        QCOMPARE(d.values().keySafety(), SettingsValues::SingleKey);
        // An unrelated edit does not disturb the key safety mode just set.
        d.slotStoreSettings(QStringLiteral("global_gain"), 1.0);
        QCOMPARE(d.values().globalGain(), 1.0f);
        // A recall with no switch on keeps the selection.
        d.slotStoreSettings(QStringLiteral("keylockoutmode"), false);
        d.slotStoreSettings(QStringLiteral("adjacentkeymode"), false);
        // Every switch is now false, so the recall finds none on and keeps single key.
        d.slotRecallSettings();
        QCOMPARE(d.values().keySafety(), SettingsValues::SingleKey);
    }

    void aDamagedFileIsKeptAsideAndSavedOverOnlyAfterThat()
    {
        SettingsBundle b;
        // The JSON is cut off mid-object, so it cannot be parsed.
        const QByteArray bytes("{ \"Global\" : { \"key1_settings_onthresh\" : 10, ");
        b.writeFile(bytes);
        // The expected warning must be registered before the read that logs it.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^WARNING: .*settings.json could not be read; it was "
                                           "copied to .*settings.json.unreadable"));
        SettingsDocument d(b.services);
        d.slotReadSettings();
        QFile copy(b.path() + ".unreadable");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        QVERIFY(d.document().isEmpty());
        // The damaged original stays in place until a save replaces it.
        QCOMPARE(b.fileBytes(), bytes);

        d.restartSaveCountdown();
        d.slotStoreSettings(QStringLiteral("key1_settings_xdead"), 1);
        b.time.advance(SettingsDocument::kSaveDelayMs);
        // The save starts from the empty document, so nothing from the damaged file survives; only
        // the new edit is written.
        QCOMPARE(JsonReader().parse(b.fileBytes()).toMap(), doc({{"key1_settings_xdead", 1}}));
    }
};

// Runs without a GUI application, so the tests use no widgets.
QTEST_GUILESS_MAIN(SettingsDocumentTest)
#include "tst_settingsdocument.moc"
