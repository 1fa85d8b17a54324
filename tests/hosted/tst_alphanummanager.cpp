/*
 * Tests the four-character display manager on a manual clock, so every delayed open or return can
 * be stepped to the exact millisecond. A Display object connects to signalSendDisplayVals, checks
 * the port and turns each update's four packets back into text with shown(), so most tests compare
 * a list of shown strings. keyManager sets a manager up as a key would after a recall: index,
 * display mode, key name, prefix, preset name "DFLT" and the value display closed. The tests then
 * press with slotDisplayKeyName, send values with slotDisplayParam, release with slotKeyOff and
 * advance the clock to see what appears and when.
 */
#include "core/EngineServices.h"
#include "core/TimerService.h"
#include "hosted/AlphaNumManager.h"

#include <QTest>

#include <limits>

#include <memory>

namespace {

// The text a display update shows, read back from its four packets.
QString shown(const QList<MIDIPacket> &packets)
{
    // Packet i must be three bytes: status 0xB0, controller 50 + i and a 7-bit character, so "AB"
    // travels on controllers 0x32 to 0x35; any other packet gives "<malformed>".
    QString text;
    for (int i = 0; i < packets.size(); ++i) {
        const MIDIPacket &p = packets[i];
        if (p.length != 3 || p.data[0] != 0xB0 || p.data[1] != 50 + i || p.data[2] > 0x7F)
            return QString("<malformed>");
        text.append(QChar(p.data[2]));
    }
    // Even well-formed packets are reported as "<n packets>" unless there are exactly four.
    return packets.size() == 4 ? text : QString("<%1 packets>").arg(packets.size());
}

// Collects the text of every display update the manager sends, in order.
struct Display
{
    explicit Display(AlphaNumManager &manager)
    {
        QObject::connect(&manager, &AlphaNumManager::signalSendDisplayVals,
                         [this](const QString &port, const QList<MIDIPacket> &packets) {
                             // Every update must go to this port name; a mismatch fails the
                             // running test from inside the slot.
                             QCOMPARE(port, QString("TRCOM Port 1"));
                             texts.append(shown(packets));
                         });
    }
    QStringList texts;
};

// One key's manager set up as its key would after a recall.
std::unique_ptr<AlphaNumManager> keyManager(TimerService &timers,
                                            int keyIndex,
                                            const QString &mode,
                                            const QString &name = "LOOP",
                                            const QString &prefix = "VL")
{
    // Single-threaded services on the test's clock, so delayed opens and returns fire only inside
    // timers.advance().
    auto manager = std::make_unique<AlphaNumManager>(EngineServices::singleThreaded(timers));
    manager->setDisplayKeyIndex(keyIndex);
    manager->setDisplayMode(mode);
    manager->setKeyName(name);
    manager->setDisplayPrefix(prefix);
    // "DFLT" is the text that the None mode shows on a press, as noValuesShown expects.
    manager->setPresetDisplayName("DFLT");
    // Closed at the start, so each test sees the display open by its own mode's rule.
    manager->setParamDisplayOpen(false);
    return manager;
}

} // namespace

class AlphaNumManagerTest : public QObject
{
    Q_OBJECT

private slots:
    // "AB" is padded with two spaces (0x20) to fill all four controllers; an empty string shows
    // four spaces.
    void textsArePaddedToFourPackets()
    {
        ManualTimerService timers;
        AlphaNumManager manager(EngineServices::singleThreaded(timers));
        Display display(manager);
        manager.slotFormatAndOutputString("AB");
        QCOMPARE(manager.displayPackets().size(), 4);
        const QList<MIDIPacket> expected{
            MIDIPacket::fromBytes({0xB0, 0x32, 0x41}), MIDIPacket::fromBytes({0xB0, 0x33, 0x42}),
            MIDIPacket::fromBytes({0xB0, 0x34, 0x20}), MIDIPacket::fromBytes({0xB0, 0x35, 0x20})};
        QCOMPARE(manager.displayPackets(), expected);
        manager.slotFormatAndOutputString("");
        QCOMPARE(display.texts, QStringList({"AB  ", "    "}));
    }

    // Text is cut to four characters, and each one outside space to tilde becomes '?'; a character
    // outside the basic plane is two UTF-16 units but counts as one '?', so "OK" still fits.
    void onlyFourPrintableCharactersReachTheDevice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("longer text is cut") << "LOOPER"
                                            << "LOOP";
        QTest::newRow("latin-1 letter") << QString::fromUtf8("Caf\u00e9") << "Caf?";
        QTest::newRow("control character") << "A\tB"
                                           << "A?B ";
        QTest::newRow("DEL") << "\x7f"
                             << "?   ";
        QTest::newRow("outside the basic plane is one character")
            << QString::fromUtf8("\xF0\x9F\x8E\xB8OK") << "?OK ";
        QTest::newRow("edges of printable") << " ~"
                                            << " ~  ";
    }
    void onlyFourPrintableCharactersReachTheDevice()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ManualTimerService timers;
        AlphaNumManager manager(EngineServices::singleThreaded(timers));
        Display display(manager);
        manager.slotFormatAndOutputString(text);
        QCOMPARE(display.texts, QStringList{expected});
    }

    // Timeline: the name shows on press at 0 ms, a value at 200 ms is not shown, and the display
    // opens at 250 ms. After the release at 250 ms a value still shows, and the name returns
    // exactly 250 ms later, at 500 ms.
    void initialReturnShowsNameThenValuesThenNameAgain()
    {
        ManualTimerService timers;
        auto manager = keyManager(timers, 2, "Initial/Return");
        Display display(*manager);
        manager->slotDisplayKeyName(2);
        QCOMPARE(display.texts, QStringList{"LOOP"});
        timers.advance(200);
        manager->slotDisplayParam(0, 64);
        QCOMPARE(display.texts.size(), 1);
        timers.advance(50);
        manager->slotDisplayParam(3, 64);
        QCOMPARE(display.texts.last(), QString("VL64"));
        manager->slotKeyOff(2);
        manager->slotDisplayParam(0, 127);
        QCOMPARE(display.texts.last(), QString("V127"));
        timers.advance(249);
        QCOMPARE(display.texts.last(), QString("V127"));
        timers.advance(1);
        QCOMPARE(display.texts.last(), QString("LOOP"));
        // Release leaves the value display open.
        QVERIFY(manager->paramDisplayOpen());
    }

    // Once opens 1000 ms after the press (999 is not enough). Pressing the same key again changes
    // nothing, and pressing another key closes the display until this key shows its name again.
    void onceOpensAfterASecondUntilAnotherKeyIsPressed()
    {
        ManualTimerService timers;
        auto manager = keyManager(timers, 4, "Once", "KICK");
        Display display(*manager);
        manager->slotDisplayKeyName(4);
        timers.advance(999);
        manager->slotDisplayParam(0, 5);
        QCOMPARE(display.texts, QStringList{"KICK"});
        timers.advance(1);
        manager->slotDisplayParam(0, 5);
        QCOMPARE(display.texts.last(), QString("VL 5"));
        manager->slotDisplayKeyName(4); // open already: nothing
        QCOMPARE(display.texts.size(), 2);
        manager->slotDisplayKeyName(7); // another key closes it
        manager->slotDisplayParam(0, 6);
        QCOMPARE(display.texts.size(), 2);
        manager->slotDisplayKeyName(4);
        QCOMPARE(display.texts.last(), QString("KICK"));
    }

    void pendingOpenIsNotCancelledByAnotherPress()
    {
        // A delayed open is never cancelled: it lands even after
        // another key closed the display in the meantime.
        ManualTimerService timers;
        auto manager = keyManager(timers, 1, "Initial/Return");
        Display display(*manager);
        manager->slotDisplayKeyName(1);
        timers.advance(100);
        // Another key's press closes the display at once.
        manager->slotDisplayKeyName(3);
        QVERIFY(!manager->paramDisplayOpen());
        // 100 + 150 = 250 ms after key 1's press, its open fires anyway.
        timers.advance(150);
        QVERIFY(manager->paramDisplayOpen());
    }

    // Immed Param shows no name on press but opens at once, so the first value shows straight
    // away.
    void immedParamOpensAtOnceAndShowsNothing()
    {
        ManualTimerService timers;
        auto manager = keyManager(timers, 0, "Immed Param");
        Display display(*manager);
        manager->slotDisplayKeyName(0);
        QVERIFY(display.texts.isEmpty());
        manager->slotDisplayParam(1, 42);
        QCOMPARE(display.texts, QStringList{"VL42"});
    }

    // None shows the preset name on press and Always shows the key name. Even with the display
    // forced open, neither shows a value or a change after release.
    void noneAndAlwaysNeverShowValues_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("onPress");
        QTest::newRow("None") << "None"
                              << "DFLT";
        QTest::newRow("Always") << "Always"
                                << "LOOP";
    }
    void noneAndAlwaysNeverShowValues()
    {
        QFETCH(QString, mode);
        QFETCH(QString, onPress);
        ManualTimerService timers;
        auto manager = keyManager(timers, 6, mode);
        Display display(*manager);
        manager->slotDisplayKeyName(6);
        manager->setParamDisplayOpen(true);
        timers.advance(2000);
        manager->slotDisplayParam(0, 50);
        manager->slotKeyOff(6);
        timers.advance(500);
        QCOMPARE(display.texts, QStringList{onPress});
    }

    // The prefix is padded to two characters and the value right-aligned in at least two, and the
    // text takes the last four: "A" and 7 give "A  7", and three digits push out the prefix's
    // second letter, as in "V127". The prefix is copied as it stands, so "%2" is not a
    // placeholder.
    void prefixIsPaddedAndValuesFormatted_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one character") << "A" << 7 << "A  7";
        QTest::newRow("empty") << "" << 42 << "  42";
        QTest::newRow("below 10") << "VL" << 5 << "VL 5";
        QTest::newRow("two digits") << "VL" << 64 << "VL64";
        QTest::newRow("three digits") << "VL" << 127 << "V127";
        QTest::newRow("prefix that looks like a placeholder") << "%2" << 12 << "%212";
        // The display shows 0 to 999; anything else is held to that range.
        QTest::newRow("negative") << "VL" << -5 << "VL 0";
        QTest::newRow("most negative") << "VL" << std::numeric_limits<int>::min() << "VL 0";
        QTest::newRow("largest shown") << "VL" << 999 << "V999";
        QTest::newRow("past the display") << "VL" << 1000 << "V999";
        QTest::newRow("largest") << "VL" << std::numeric_limits<int>::max() << "V999";
    }
    void prefixIsPaddedAndValuesFormatted()
    {
        QFETCH(QString, prefix);
        QFETCH(int, value);
        QFETCH(QString, expected);
        ManualTimerService timers;
        auto manager = keyManager(timers, 0, "Immed Param", "NAME", prefix);
        Display display(*manager);
        manager->setParamDisplayOpen(true);
        manager->slotDisplayParam(0, value);
        QCOMPARE(display.texts, QStringList{expected});
        // The stored prefix is padded to at least two characters; longer prefixes keep their
        // length.
        QCOMPARE(manager->displayPrefix().size(), qMax<qsizetype>(2, prefix.size()));
    }

    // Both slots write directly, whatever the press state: the preset name first, then the key
    // name.
    void presetNameAndKeyNameSlots()
    {
        ManualTimerService timers;
        auto manager = keyManager(timers, 0, "Always", "BASS");
        Display display(*manager);
        manager->slotPresetChangeDisplayPresetName();
        manager->slotReturnToKeyName();
        QCOMPARE(display.texts, QStringList({"DFLT", "BASS"}));
    }

    void managerGoneBeforeItsSingleShot()
    {
        ManualTimerService timers;
        auto manager = keyManager(timers, 2, "Initial/Return");
        // The press leaves a pending open and the release a pending return to the name, both on
        // the manual clock.
        manager->slotDisplayKeyName(2);
        manager->slotKeyOff(2);
        manager.reset();
        timers.advance(1000); // must not touch the destroyed manager
    }
};

QTEST_GUILESS_MAIN(AlphaNumManagerTest)
#include "tst_alphanummanager.moc"
