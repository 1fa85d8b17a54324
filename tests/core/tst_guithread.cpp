// The check behind the "GUI thread only" assertions.

#include "core/GuiThread.h"

#include <QTest>

#include <atomic>
#include <thread>

class tst_GuiThread : public QObject
{
    Q_OBJECT

private slots:
    void tellsTheApplicationThreadFromOthers()
    {
        QVERIFY(trevasko::onGuiThread());
        bool elsewhere = true;
        std::thread([&] { elsewhere = trevasko::onGuiThread(); }).join();
        QVERIFY(!elsewhere);
    }

    void anOwnerNamesItsOwnThread()
    {
        QThread worker;
        QObject owner;
        owner.moveToThread(&worker);
        QVERIFY(!trevasko::onGuiThread(&owner));
        // Handed back through an atomic: the blocking call's wake-up and the
        // thread's end go through Qt, where ThreadSanitizer sees no order.
        std::atomic<bool> onWorker{false};
        QObject probe;
        probe.moveToThread(&worker);
        worker.start();
        QMetaObject::invokeMethod(
            &probe,
            [&] { onWorker.store(trevasko::onGuiThread(&owner), std::memory_order_release); },
            Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
        QVERIFY(onWorker.load(std::memory_order_acquire));
    }
};

QTEST_GUILESS_MAIN(tst_GuiThread)
#include "tst_guithread.moc"
