// Memory taken in for a thread's heap ahead of a burst of small allocations.

#include "core/HeapReserve.h"

#include <QTest>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

class tst_HeapReserve : public QObject
{
    Q_OBJECT

private slots:
    void allocationsDuringAReservationStayIntact_data()
    {
        QTest::addColumn<size_t>("reserved");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("nothing") << size_t(0) << true;
        QTest::newRow("less than a huge page") << size_t(1024 * 1024) << true;
        QTest::newRow("a worker thread's heap") << size_t(24 * 1024 * 1024) << true;
        QTest::newRow("the main thread's heap") << size_t(24 * 1024 * 1024) << false;
    }

    // What is allocated while a reservation is held keeps what was written
    // into it after the reservation has gone, and is freed as any other
    // allocation; a second burst on the same thread finds the memory the
    // first gave back.
    void allocationsDuringAReservationStayIntact()
    {
        QFETCH(size_t, reserved);
        QFETCH(bool, onWorker);
        bool intact = true;
        auto bursts = [&] {
            for (int burst = 0; burst < 2; ++burst) {
                std::vector<unsigned char *> blocks;
                {
                    const HeapReserve reserve(reserved);
                    for (size_t i = 0; i < 100000; ++i) {
                        auto *block = static_cast<unsigned char *>(std::malloc(88));
                        std::memset(block, int(i % 251), 88);
                        blocks.push_back(block);
                    }
                }
                for (size_t i = 0; i < blocks.size(); ++i) {
                    intact = intact && blocks[i][0] == i % 251 && blocks[i][87] == i % 251;
                    std::free(blocks[i]);
                }
            }
        };
        if (onWorker)
            std::thread(bursts).join();
        else
            bursts();
        QVERIFY(intact);
    }
};

QTEST_GUILESS_MAIN(tst_HeapReserve)
#include "tst_heapreserve.moc"
