// The check behind the "GUI thread only" assertions.

#include "core/GuiThread.h"

#include <QTest>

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
        bool onWorker = false;
        QObject probe;
        probe.moveToThread(&worker);
        worker.start();
        QMetaObject::invokeMethod(
            &probe, [&] { onWorker = trevasko::onGuiThread(&owner); },
            Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
        QVERIFY(onWorker);
    }
};

QTEST_GUILESS_MAIN(tst_GuiThread)
#include "tst_guithread.moc"
