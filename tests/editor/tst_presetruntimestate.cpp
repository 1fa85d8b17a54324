// Saving an owner's runtime state under the preset it leaves and getting
// the incoming preset's back, for a key's pieces and the nav pad's, and the
// notes a preset change ends in either owner.

#include "../hosted/ChainRig.h"

#include "hosted/KeyEngine.h"
#include "hosted/ModlineChain.h"
#include "hosted/NavEngine.h"
#include "hosted/PresetRuntimeState.h"
#include "hosted/LEDManager.h"
#include "hosted/StateRecall.h"

#include "core/TimerService.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// The key's green and red LEDs both set to level 0. This is what the incoming state of a
// never-left preset should carry for key 4.
QList<MIDIPacket> ledsOff(int key)
{
    return LEDManager::ledUpdate(key, LEDManager::kGreen, 0) +
           LEDManager::ledUpdate(key, LEDManager::kRed, 0);
}

// Joins each packet's first `length` bytes into one array, so two packet lists compare by the
// bytes they would send and nothing else.
QByteArray bytes(const QList<MIDIPacket> &packets)
{
    QByteArray all;
    for (const MIDIPacket &p : packets)
        all.append(reinterpret_cast<const char *>(p.data.data()), p.length);
    return all;
}

// Every field comes from the seed, so each save can be traced. For example, sample(3) gives
// counter 3, increments 4 and 5, previous key value 6, toggle[3] set and a red LED packet at level
// 3. Taking the seed modulo 6 keeps the toggle index within the six rows.
RuntimeSnapshot sample(int seed)
{
    RuntimeSnapshot s;
    s.counter = seed;
    s.xIncrement = seed + 1;
    s.yIncrement = seed + 2;
    s.previousKeyValue = seed + 3;
    s.initDone[1] = true;
    s.toggle[seed % 6] = true;
    s.led[5] = true;
    s.ledPackets = LEDManager::ledUpdate(4, LEDManager::kRed, seed);
    return s;
}

} // namespace

class TestPresetRuntimeState : public QObject
{
    Q_OBJECT

private slots:
    // leave() saves the outgoing snapshot under the preset being left, not the one named. So
    // sample(4) lands under B (hence previous key value 4+3=7), and incoming() then returns A's
    // save, sample(3).
    void keyStateFollowsEachPresetAcrossAToBToA()
    {
        StateRecall store;
        PresetRuntimeState state(store, PresetRuntimeState::Pieces::key(4), {});

        state.leave(sample(9), QStringLiteral("A")); // first recall: saved under ""
        QCOMPARE(store.counterState(QString()), 9);
        QCOMPARE(state.currentPresetName(), QStringLiteral("A"));
        QCOMPARE(store.currentPresetName(), QStringLiteral("A"));

        // A was never left: zeros, and this key's LEDs off.
        RuntimeSnapshot a = state.incoming();
        QCOMPARE(a.counter, 0);
        QCOMPARE(a.toggle, (std::array<bool, 6>{}));
        QCOMPARE(bytes(a.ledPackets), bytes(ledsOff(4)));

        // State: A holds nothing yet. This saves sample(3) under A.
        state.leave(sample(3), QStringLiteral("B"));
        state.leave(sample(4), QStringLiteral("A"));
        a = state.incoming();
        QCOMPARE(a.counter, 3);
        QCOMPARE(a.xIncrement, 4);
        QCOMPARE(a.yIncrement, 5);
        QVERIFY(a.toggle[3] && !a.toggle[4]);
        QVERIFY(a.initDone[1] && a.led[5]);
        QCOMPARE(bytes(a.ledPackets), bytes(sample(3).ledPackets));
        QCOMPARE(store.prevKeyValueState(QStringLiteral("B")), 7);

        // Saves sample(0) under A and enters B, whose save is sample(4): counter 4 with toggle[4]
        // set.
        state.leave(sample(0), QStringLiteral("B"));
        QCOMPARE(state.incoming().counter, 4);
        QVERIFY(state.incoming().toggle[4]);
    }

    // The first leave() saves sample(2) under "": y increment 2+2=4 and previous key value 5. The
    // nav pieces keep the increments but drop the LED packets, the LED flags and the previous key
    // value, which reads back as 0.
    void navKeepsNeitherLedsNorPreviousKeyValue()
    {
        StateRecall store;
        PresetRuntimeState state(store, PresetRuntimeState::Pieces::nav(), {});
        RuntimeSnapshot nav = sample(2);
        nav.xIncrement = -1;
        state.leave(nav, QStringLiteral("P"));
        state.leave(sample(0), QStringLiteral("Q"));
        QCOMPARE(store.xIncState(QString()), -1);
        QCOMPARE(store.yIncState(QString()), 4);
        QVERIFY(!store.hasLedPacketState(QString()));
        QVERIFY(!store.ledState(QString(), 5));
        QCOMPARE(store.prevKeyValueState(QString()), 0);
        // Q was never left, and the nav pieces carry no LEDs, so its incoming state has no packets
        // at all.
        QVERIFY(state.incoming().ledPackets.isEmpty());
    }

    void rowsFlagsGoThroughTheirChains()
    {
        ManualTimerService time;
        const EngineServices services{&time, &WorkerHosting::inlineHosting()};
        std::vector<std::unique_ptr<ModlineChain>> owned;
        QList<ModlineChain *> rows;
        for (int m = 0; m < 6; ++m) {
            owned.push_back(
                std::make_unique<ModlineChain>(1, m, ModlineChain::Options::keyRow(), services));
            rows << owned.back().get();
        }
        rows[2]->setToggleState(true);
        rows[5]->setInitDone(true);
        // readRows() copies each row's toggle and init flags by index. Row 5 shows that the two
        // flags are kept apart.
        RuntimeSnapshot read;
        read.readRows(rows);
        QVERIFY(read.toggle[2] && read.initDone[5] && !read.toggle[5]);

        // applyRows() writes every flag, including false ones. So everything not set in `cleared`
        // is cleared on the rows, and only row 0 stays initialised.
        RuntimeSnapshot cleared;
        cleared.initDone[0] = true;
        cleared.applyRows(rows);
        QVERIFY(rows[0]->initDone() && !rows[2]->toggleState() && !rows[5]->initDone());

        // The runtime state reads its rows when leaving a preset and puts
        // them back when it is entered again.
        StateRecall store;
        PresetRuntimeState state(store, PresetRuntimeState::Pieces::nav(), rows);
        // Saves the rows under "", with row 0 initialised and nothing toggled. A's save comes from
        // the next leave(), after row 2 is toggled.
        state.leave({}, QStringLiteral("A"));
        rows[2]->setToggleState(true);
        state.leave({}, QStringLiteral("B"));
        QVERIFY(store.toggleState(QStringLiteral("A"), 2) &&
                store.initModeState(QStringLiteral("A"), 0));
        // B was never left, so restoreIncoming() returns all-false flags and applies them,
        // clearing row 0 and row 2.
        QVERIFY(state.restoreIncoming().initDone == (std::array<bool, 6>{}));
        QVERIFY(!rows[0]->initDone() && !rows[2]->toggleState());
        // Saves B's cleared rows, then restores A's: toggle[2] and init on row 0.
        state.leave({}, QStringLiteral("A"));
        QVERIFY(state.restoreIncoming().toggle[2]);
        QVERIFY(rows[0]->initDone() && rows[2]->toggleState());
    }

    void presetChangeEndsSoundingNotes_data()
    {
        QTest::addColumn<bool>("navPad");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("ended");
        // One pair of rows per owner: a different preset must end the note, and the same preset
        // must not.
        for (const bool navPad : {false, true}) {
            const char *owner = navPad ? "nav pad" : "key";
            QTest::addRow("%s, another preset", owner) << navPad << QStringLiteral("B") << true;
            QTest::addRow("%s, the same preset", owner) << navPad << QStringLiteral("A") << false;
        }
    }

    // A note held across a preset change would be released under the new
    // preset's rows, which may not end it; a recall of the same preset
    // keeps its rows, so the note plays on.
    void presetChangeEndsSoundingNotes()
    {
        QFETCH(bool, navPad);
        QFETCH(QString, next);
        QFETCH(bool, ended);
        ManualTimerService time;
        const EngineServices services{&time, &WorkerHosting::inlineHosting()};
        FixedFields fields; // outlives the rows
        std::unique_ptr<ModlineOwnerEngine> owned;
        if (navPad)
            owned = std::make_unique<NavEngine>(services);
        else
            owned = std::make_unique<KeyEngine>(4, services);
        ModlineOwnerEngine &owner = *owned;
        owner.setMode(QStringLiteral("hosted"));
        // Row 3 is chosen through the owner, so both the key and the nav pad are driven through
        // the same chain interface.
        ModlineChain *row = &owner.chain(3);
        // Every preset holds the row as it plays: a recall gives it its
        // settings, so only the runtime state decides the note's fate.
        const ModlineTransformValues values =
            chainValues(QStringLiteral("Linear"), QStringLiteral("Note Set"));
        // The menus must offer the source, destination and table that the recalled entries name.
        owner.setRowMenus({values.source}, {values.destination}, {values.table});
        const QString prefix = owner.rowModel(3).entryPrefix();
        const ModlineMessageFields &f = fields.fields;
        const QVariantMap rowEntries{{prefix + "enable", values.enabled},
                                     {prefix + "source", values.source},
                                     {prefix + "gain", double(values.gain)},
                                     {prefix + "table", values.table},
                                     {prefix + "max", values.max},
                                     {prefix + "destination", values.destination},
                                     {prefix + "device", f.port},
                                     {prefix + "channel", f.channel},
                                     {prefix + "note", f.number},
                                     {prefix + "velocity", f.velocity}};
        // recallPreset is called through each concrete engine type. Every recall carries identical
        // row entries, so only the preset name differs between the two calls.
        const auto recall = [&](const QString &name) {
            QVariantMap preset = rowEntries;
            preset.insert(QStringLiteral("preset_name"), name);
            if (navPad)
                static_cast<NavEngine &>(owner).recallPreset(preset);
            else
                static_cast<KeyEngine &>(owner).recallPreset(preset);
        };

        recall(QStringLiteral("A"));
        QSignalSpy notes(row, &ModlineChain::hosted_signalNoteSet);
        // A Pressure Live value of 100 on this row's index starts one Note Set note, seen as the
        // first signal.
        row->slotTransformSource(100, row->modlineIndex(), QStringLiteral("Pressure Live"));
        QCOMPARE(row->soundingSetNotes(), 1);

        recall(next);
        QCOMPARE(row->soundingSetNotes(), ended ? 0 : 1);
        // Ending the note emits a second signal. Argument 3 of the last signal is velocity 0 when
        // the note is ended, or the fields' velocity from the starting note when it plays on.
        QCOMPARE(notes.count(), ended ? 2 : 1);
        QCOMPARE(notes.last().at(3).toInt(), ended ? 0 : fields.fields.velocity);
    }
};

// Builds a main that runs every private slot of the test, including each data row of the note
// test.
QTEST_MAIN(TestPresetRuntimeState)
#include "tst_presetruntimestate.moc"
