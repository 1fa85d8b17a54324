// The hosted engine on a thread of its own, with the real clock and worker
// threads, and the key and nav pad views on the test's GUI thread over
// their fronts: a recall made on the engine's thread shows in the views, a
// view's edits are stored at once on the GUI thread and reach the engine in
// order, even while the engine's thread is busy, and a preview shows what a
// chain produced there. The build runs this test with fatal
// warnings: any warning (a timer touched from the wrong thread, an object
// deleted on another) aborts the run.

#include "../presets/LibraryFixture.h"
#include "EngineStores.h"

#include "core/ThreadSanitizer.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/NavKey.h"
#include "editor/NavModline.h"
#include "hosted/HostedEngine.h"
#include "RealThreadTestMain.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <semaphore>

namespace {

// What the window's wiring hands a row's or an engine's store: the library's
// store, then its dirty check.
class LibraryStandIn : public QObject
{
    Q_OBJECT
public:
    QStringList log;

public slots:
    void slotStoreValue(const QString &name, const QVariant &value, int presetNum)
    {
        log << QStringLiteral("store %1=%2 %3").arg(name, value.toString()).arg(presetNum);
    }
    void slotCheckSaveState() { log << QStringLiteral("check"); }
};

template <typename Sender> void connectStore(const Sender *sender, LibraryStandIn *library)
{
    QObject::connect(sender, &Sender::signalStoreValue, library, &LibraryStandIn::slotStoreValue);
    QObject::connect(sender, &Sender::signalStoreValue, library,
                     &LibraryStandIn::slotCheckSaveState);
}

// The engine's thread with the engine on it; the views are made on the
// test's thread once it runs there.
struct ThreadRig
{
    QThread thread;
    std::unique_ptr<HostedEngine> engine;
    LibraryStandIn library;
    std::unique_ptr<QWidget> mainWindow = std::make_unique<QWidget>();
    Key *key = nullptr;
    NavKey *nav = nullptr;

    ThreadRig()
        : engine(std::make_unique<HostedEngine>(EngineServices::system()))
    {
        thread.setObjectName(QStringLiteral("engine"));
        engine->moveToThread(&thread);
        thread.start();
        key = new Key(engine->key(0), EngineServices::system(), mainWindow.get());
        nav = new NavKey(engine->nav(), EngineServices::system(), mainWindow.get());
        for (const ModlineOwnerFront *front : {&key->front(), &nav->front()}) {
            connectStore(front, &library);
            for (int m = 0; m < trevasko::kModlineCount; ++m)
                connectStore(&front->row(m), &library);
        }
    }

    ~ThreadRig()
    {
        // The views first, then the engine, back on this thread once its
        // own has nothing left to run.
        mainWindow.reset();
        QThread *here = QThread::currentThread();
        HostedEngine *e = engine.get();
        onEngine([e, here] { e->moveToThread(here); });
        thread.quit();
        thread.wait();
        engine.reset();
    }

    // Runs f on the engine's thread and waits for it, by an atomic flag
    // (a blocking queued call waits on Qt's semaphore, which
    // ThreadSanitizer does not see). The engine waits for nothing on this
    // thread.
    template <typename F> void onEngine(F f)
    {
        std::atomic<bool> done{false};
        // The call reaches the engine's thread through Qt's event queue,
        // out of ThreadSanitizer's sight, after the flag was made.
        ThreadSanitizer::released(&done);
        QMetaObject::invokeMethod(engine.get(), [f = std::move(f), &done] {
            ThreadSanitizer::acquired(&done);
            f();
            done.store(true, std::memory_order_release);
        });
        while (!done.load(std::memory_order_acquire))
            QThread::msleep(1);
    }
};

QVariantMap recalledPreset()
{
    return {
        {QStringLiteral("preset_name"), QStringLiteral("Threads")},
        {QStringLiteral("1_key_name"), QStringLiteral("KEYA")},
        {QStringLiteral("1_key_prefix"), QStringLiteral("K")},
        {QStringLiteral("1_key_counter_min"), 3},
        {QStringLiteral("1_key_counter_max"), 9},
        {QStringLiteral("key1_modline1_enable"), true},
        {QStringLiteral("key1_modline1_source"), QStringLiteral("Pressure Live")},
        {QStringLiteral("key1_modline1_gain"), 2.0},
        {QStringLiteral("key1_modline1_offset"), 1},
        {QStringLiteral("key1_modline1_table"), QStringLiteral("Linear")},
        {QStringLiteral("key1_modline1_max"), 127},
        {QStringLiteral("key1_modline1_destination"), QStringLiteral("None")},
        {QStringLiteral("key1_modline4_enable"), true},
        {QStringLiteral("nav_name"), QStringLiteral("NAVP")},
        {QStringLiteral("nav_modlinemode"), 1},
        {QStringLiteral("nav_modline2_gain"), 0.5},
        {QStringLiteral("nav_modline5_enable"), true},
    };
}

} // namespace

class TestViewsThreads : public QObject
{
    Q_OBJECT

private slots:
    // Moving the hosted engine moves every QObject of every key's and the
    // nav pad's engine: its parts held by value or by pointer, their
    // children, their timers.
    void everyEngineObjectMovesWithTheEngine()
    {
        ThreadRig rig;
        QList<QObject *> parts = rig.engine->findChildren<QObject *>();
        const auto addWithChildren = [&parts](QObject *part) {
            parts << part << part->findChildren<QObject *>();
        };
        for (int k = 0; k < trevasko::kKeyCount; ++k) {
            KeyEngine &key = rig.engine->key(k);
            addWithChildren(&key.dataCooker());
            addWithChildren(&key.ledManager());
            addWithChildren(&key.stateRecall());
            addWithChildren(&key.alphaNumManager());
            for (int m = 0; m < trevasko::kModlineCount; ++m) {
                addWithChildren(&key.chain(m));
                addWithChildren(&key.rowModel(m));
            }
        }
        NavEngine &nav = rig.engine->nav();
        addWithChildren(&nav.navCooker());
        addWithChildren(&nav.stateRecall());
        addWithChildren(&nav.alphaNumManager());
        for (int m = 0; m < trevasko::kModlineCount; ++m) {
            addWithChildren(&nav.chain(m));
            addWithChildren(&nav.rowModel(m));
        }
        // A cooker's chains, latchers, triggers, pulse ends and timers.
        QVERIFY(parts.size() > 11 * 30);
        for (const QObject *part : std::as_const(parts)) {
            QVERIFY2(part->thread() == &rig.thread,
                     qPrintable(QStringLiteral("%1 (%2) stayed behind")
                                    .arg(QString::fromLatin1(part->metaObject()->className()),
                                         part->objectName())));
        }
    }

    // A recall on the engine's thread shows in both windows, header and
    // rows, once the GUI thread has taken the engines' publications in.
    void recallOnEngineThreadShowsInTheViews()
    {
        ThreadRig rig;
        rig.key->keyWindow();
        rig.nav->navWindow();
        rig.onEngine([&rig] { rig.engine->recallPreset(recalledPreset()); });

        const Ui_keyWindowForm &kw = rig.key->windowForm();
        QTRY_COMPARE(kw.keyname->text(), QStringLiteral("KEYA"));
        QCOMPARE(rig.key->boxForm().keyName->text(), QStringLiteral("KEYA"));
        QCOMPARE(kw.displayprefix->text(), QStringLiteral("K"));
        QCOMPARE(kw.counterMin->value(), 3);
        QCOMPARE(kw.counterMax->value(), 9);
        QCOMPARE(rig.key->shownModlines(), 4);
        Ui_modlineForm &row = rig.key->modline(0)->form();
        QVERIFY(row.enable->isChecked());
        QCOMPARE(row.source->currentText(), QStringLiteral("Pressure Live"));
        QCOMPARE(row.gain->value(), 2.0);
        QCOMPARE(row.offset->value(), 1);

        const Ui_navKeyWindowForm &nw = rig.nav->windowForm();
        QCOMPARE(nw.keyname->text(), QStringLiteral("NAVP"));
        QVERIFY(nw.navpadmode_programchange->isChecked());
        QVERIFY(rig.nav->isProgramChangeMode());
        QVERIFY(!rig.nav->modlineCover()->isHidden());
        QCOMPARE(rig.nav->shownModlines(), 5);
        QCOMPARE(rig.nav->modline(1)->form().gain->value(), 0.5);
        // Nothing the views showed went back as an edit.
        QVERIFY2(rig.library.log.isEmpty(), qPrintable(rig.library.log.join(u'\n')));
    }

    // A view's edits reach the engine on its thread, in order, and their
    // stores reach the library as the window wires them: store, check,
    // store, check, each at once on the GUI thread.
    void editsReachTheEngineWithStoresInOrder()
    {
        ThreadRig rig;
        Ui_modlineForm &row = rig.key->modline(0)->form();
        const Ui_keyWindowForm &kw = rig.key->windowForm();
        row.offset->setValue(5);
        kw.keyname->setText(QStringLiteral("EDIT"));
        row.gain->setValue(1.5);

        const QStringList expected{
            QStringLiteral("store key1_modline1_offset=5 -1"), QStringLiteral("check"),
            QStringLiteral("store 1_key_name=EDIT -1"),        QStringLiteral("check"),
            QStringLiteral("store key1_modline1_gain=1.5 -1"), QStringLiteral("check")};
        QCOMPARE(rig.library.log, expected);
        // The engines' first publications, asked for as the views were made,
        // came after the edits had left: shown once the edits were taken in,
        // they do not undo them on screen.
        QCOMPARE(row.offset->value(), 5);
        QCOMPARE(row.gain->value(), 1.5);
        QCOMPARE(kw.keyname->text(), QStringLiteral("EDIT"));

        int offset = 0;
        float gain = 0;
        QString name;
        rig.onEngine([&] {
            KeyEngine &key = rig.engine->key(0);
            offset = key.chain(0).settings().transform.offset;
            gain = key.chain(0).settings().transform.gain;
            name = key.displaySettings().name;
        });
        QCOMPARE(offset, 5);
        QCOMPARE(gain, 1.5f);
        QCOMPARE(name, QStringLiteral("EDIT"));
        // The fronts hold what the engine took in.
        QTRY_COMPARE(rig.key->front().displaySettings().name, QStringLiteral("EDIT"));
        QCOMPARE(rig.key->modline(0)->front().chosen().settings.transform.offset, 5);
    }

    // An edit made while the engine's thread is busy is in the library, and
    // the library dirty, at once, before the engine has taken it in: SAVE,
    // a preset change or Quit's question acted on next sees it. SAVE then
    // writes it, and the engine takes it in once its thread is free.
    void anEditIsStoredBeforeABusyEngineTakesItIn()
    {
        ThreadRig rig;
        LibraryFixture library(QStringLiteral("hosted"), LibraryFixture::smallLibrary(2));
        connectStores(rig.key->front(), &library.library);
        connectStores(rig.nav->front(), &library.library);
        const Ui_keyWindowForm &kw = rig.key->windowForm();
        Ui_modlineForm &row = rig.key->modline(0)->form();
        Ui_navModlineForm &navRow = rig.nav->modline(1)->form();
        QVERIFY(!library.isDirty());

        // The engine's thread runs a call that waits until the test lets it
        // go; everything posted to it after waits behind.
        std::binary_semaphore release{0};
        std::atomic<bool> busy{false};
        QMetaObject::invokeMethod(rig.engine.get(), [&release, &busy] {
            busy.store(true, std::memory_order_release);
            release.acquire();
        });
        while (!busy.load(std::memory_order_acquire))
            QThread::msleep(1);

        row.offset->setValue(5);
        kw.keyname->setText(QStringLiteral("BUSY"));
        navRow.gain->setValue(0.5);
        QCOMPARE(library.working(0).value(QStringLiteral("key1_modline1_offset")), QVariant(5));
        QCOMPARE(library.working(0).value(QStringLiteral("1_key_name")),
                 QVariant(QStringLiteral("BUSY")));
        QCOMPARE(library.working(0).value(QStringLiteral("nav_modline2_gain")), QVariant(0.5));
        QVERIFY(library.isDirty());
        // Nothing of them has reached the engine: its fronts hold what it
        // published before.
        QVERIFY(rig.key->front().displaySettings().name != QStringLiteral("BUSY"));
        QCOMPARE(rig.key->modline(0)->front().chosen().settings.transform.offset, 0);

        library.library.slotSavePreset();
        QVERIFY(!library.isDirty());
        const QVariantMap saved = library.filePreset(0);
        QCOMPARE(saved.value(QStringLiteral("key1_modline1_offset")).toInt(), 5);
        QCOMPARE(saved.value(QStringLiteral("1_key_name")).toString(), QStringLiteral("BUSY"));
        QCOMPARE(saved.value(QStringLiteral("nav_modline2_gain")).toDouble(), 0.5);

        release.release();
        int offset = 0;
        QString name;
        rig.onEngine([&] {
            offset = rig.engine->key(0).chain(0).settings().transform.offset;
            name = rig.engine->key(0).displaySettings().name;
        });
        QCOMPARE(offset, 5);
        QCOMPARE(name, QStringLiteral("BUSY"));
        QTRY_COMPARE(rig.key->front().displaySettings().name, QStringLiteral("BUSY"));
    }

    // A value the chain takes in on the engine's thread shows in the row's
    // preview boxes, paced on the GUI thread. The row stands in a plain
    // window over a front of its own: the headless platform warns as a tool
    // window is raised, which this test's fatal warnings would not survive.
    void previewShowsWhatTheEngineProduced()
    {
        ThreadRig rig;
        rig.onEngine([&rig] { rig.engine->recallPreset(recalledPreset()); });
        QWidget window;
        auto *modline =
            new Modline(rig.engine->key(0).rowModel(0), EngineServices::system(), &window);
        Ui_modlineForm &row = modline->form();
        QTRY_COMPARE(row.source->currentText(), QStringLiteral("Pressure Live"));
        window.show();
        QVERIFY(modline->isVisible());

        ModlineChain *chain = &rig.engine->key(0).chain(0);
        QMetaObject::invokeMethod(
            chain, [chain] { chain->slotTransformSource(40, 0, QStringLiteral("Pressure Live")); });
        QTRY_COMPARE(row.raw->value(), 40);
        QCOMPARE(row.result->value(), 81);
        QTRY_COMPARE(row.outputvalue->value(), 81);
        QMetaObject::invokeMethod(
            chain, [chain] { chain->slotTransformSource(20, 0, QStringLiteral("Pressure Live")); });
        QTRY_COMPARE(row.raw->value(), 20);
        QCOMPARE(row.result->value(), 41);
    }
};

REAL_THREAD_TEST_MAIN(TestViewsThreads, "trevasko.hosted.debug=false")

#include "tst_viewsthreads.moc"
