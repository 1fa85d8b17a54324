// Ten keys on real worker threads and the real clock, as the program builds
// them: destroying them joins every thread their cookers started. The build
// runs this test with fatal warnings: any warning (a thread destroyed while
// running, a timer touched from the wrong thread) aborts the run.

#include "editor/Key.h"
#include "hosted/HostedEngine.h"
#include "RealThreadTestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

class TestKeyThreads : public QObject
{
    Q_OBJECT

private slots:
    void tenKeysBuiltAndDestroyedLeaveNoThreadRunning()
    {
        const int before = threadCount();
        {
            HostedEngine engine(EngineServices::system());
            QWidget mainWindow;
            std::vector<Key *> keys;
            for (int k = 0; k < 10; ++k) {
                keys.push_back(new Key(engine.key(k), EngineServices::system(), &mainWindow));
                keys.back()->slotConnectElements();
            }
            // Every trigger kind a press starts, and a latch on the release.
            for (int k = 0; k < 10; ++k) {
                DataCooker &cooker = keys[k]->engine().dataCooker();
                cooker.slotSetSource(QStringLiteral("Fast Trig"), 0);
                cooker.slotSetSource(QStringLiteral("Long Trig"), 1);
                cooker.slotSetSource(QStringLiteral("Dbl Trig"), 2);
                cooker.slotSetSource(QStringLiteral("Pressure Latch"), 3);
                cooker.slotUpdateVals(DataCooker::sensorBaseCcFor(k), 100);
            }
            QTest::qWait(20);
            for (int k = 0; k < 10; ++k)
                keys[k]->engine().dataCooker().slotUpdateVals(DataCooker::sensorBaseCcFor(k), 0);
            // Three latch threads per key at least, more for the triggers.
            QVERIFY2(threadCount() >= before + 30, qPrintable(QString::number(threadCount())));
        }
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), before, 2000);
        QTest::qWait(100); // nothing may arrive for the destroyed keys
    }
};

REAL_THREAD_TEST_MAIN(TestKeyThreads, "trevasko.hosted.debug=false")

#include "tst_keythreads.moc"
