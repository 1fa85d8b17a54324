// Memory taken in for a thread's heap ahead of a burst of small allocations.

#include "core/HeapReserve.h"

#include <QFile>
#include <QTest>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Whether the mapping that holds address carries the advice to use huge
// pages, from the process's own memory map.
bool advisedIntoHugePages(const void *address)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const auto at = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash) {
            bool ok = false;
            const uintptr_t begin = line.left(dash).toULongLong(&ok, 16);
            const uintptr_t end =
                ok ? line.mid(dash + 1, space - dash - 1).toULongLong(&ok, 16) : 0;
            if (ok) {
                inside = begin <= at && at < end;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return line.split(' ').contains("hg");
    }
    return false;
}

bool hugePagesOnAdvice()
{
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return mode.open(QIODevice::ReadOnly) && !mode.readAll().contains("[never]");
}

// Whether the system takes the advice to map memory ahead (Linux 5.14 on):
// where it refuses, mapping ahead stops at its first huge page.
bool systemMapsAhead()
{
#if defined(MADV_POPULATE_WRITE)
    constexpr int mapAdvice = MADV_POPULATE_WRITE;
#else
    constexpr int mapAdvice = 23;
#endif
    const size_t size = size_t(sysconf(_SC_PAGESIZE));
    void *page = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    const bool taken = madvise(page, size, mapAdvice) == 0;
    munmap(page, size);
    return taken;
}

constexpr size_t burst = 100000;
constexpr size_t nodeSize = 88;

} // namespace

class tst_HeapReserve : public QObject
{
    Q_OBJECT

private slots:
    // The burst's allocations, on a worker thread as on the main one, lie in
    // memory advised into huge pages: the blocks came from the thread's heap,
    // not from mappings of their own that went with their free. First, while
    // the C library's threshold for such mappings has not moved by itself.
    void burstLandsInAdvisedMemory_data()
    {
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("worker thread") << true;
        QTest::newRow("main thread") << false;
    }

    void burstLandsInAdvisedMemory()
    {
        if (!HeapReserve::active())
            QSKIP("reservations take nothing in this build");
        if (!hugePagesOnAdvice())
            QSKIP("the system gives no huge pages");
        QFETCH(bool, onWorker);
        bool advised = false;
        auto run = [&] {
            std::vector<void *> blocks;
            {
                const HeapReserve reserve(24 * 1024 * 1024);
                for (size_t i = 0; i < burst; ++i)
                    blocks.push_back(std::malloc(nodeSize));
                // From the middle: the burst's first allocations may still
                // come from memory the heap had before.
                advised = advisedIntoHugePages(blocks[burst / 2]);
            }
            for (void *block : blocks)
                std::free(block);
        };
        if (onWorker)
            std::thread(run).join();
        else
            run();
        QVERIFY(advised);
    }

    void allocationsDuringAReservationStayIntact_data()
    {
        QTest::addColumn<size_t>("reserved");
        QTest::addColumn<bool>("onWorker");
        QTest::addColumn<int>("mapAheadFor");
        QTest::newRow("nothing") << size_t(0) << true << 0;
        QTest::newRow("less than a huge page") << size_t(1024 * 1024) << true << 0;
        QTest::newRow("a worker thread's heap") << size_t(24 * 1024 * 1024) << true << 0;
        // Larger than what the main thread took in above, so that it takes
        // blocks again.
        QTest::newRow("the main thread's heap") << size_t(40 * 1024 * 1024) << false << 0;
        QTest::newRow("mapped ahead in part") << size_t(24 * 1024 * 1024) << true << 3;
        QTest::newRow("mapped ahead whole") << size_t(24 * 1024 * 1024) << true << 1000;
        QTest::newRow("more than one block") << size_t(80 * 1024 * 1024) << true << 1000;
    }

    // What is allocated while a reservation holds its blocks and during the
    // burst keeps what was written into it after the reservation has gone,
    // and is freed as any other allocation. The second burst on the same
    // thread takes in nothing and finds the memory the first gave back.
    void allocationsDuringAReservationStayIntact()
    {
        QFETCH(size_t, reserved);
        QFETCH(bool, onWorker);
        QFETCH(int, mapAheadFor);
        bool intact = true;
        auto bursts = [&] {
            for (int burstNumber = 0; burstNumber < 2; ++burstNumber) {
                std::vector<unsigned char *> blocks;
                unsigned char *held = nullptr;
                {
                    HeapReserve reserve;
                    int asked = 0;
                    if (mapAheadFor > 0)
                        reserve.takeIn(reserved, [&] { return ++asked > mapAheadFor; });
                    else
                        reserve.takeIn(reserved);
                    // As a parser's buffers are, before the burst.
                    held = static_cast<unsigned char *>(std::malloc(300 * 1024));
                    std::memset(held, 0x5a, 300 * 1024);
                    reserve.handOver();
                    for (size_t i = 0; i < burst; ++i) {
                        auto *block = static_cast<unsigned char *>(std::malloc(nodeSize));
                        std::memset(block, int(i % 251), nodeSize);
                        blocks.push_back(block);
                    }
                    intact = intact && held[0] == 0x5a && held[300 * 1024 - 1] == 0x5a;
                    std::free(held);
                }
                for (size_t i = 0; i < blocks.size(); ++i) {
                    intact =
                        intact && blocks[i][0] == i % 251 && blocks[i][nodeSize - 1] == i % 251;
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

    // Mapping ahead asks before every huge page and stops at the first yes,
    // so a thread waiting for its text goes on as soon as it is there.
    void mappingAheadStopsWhenAsked_data()
    {
        QTest::addColumn<int>("yesAt");
        QTest::newRow("at once") << 1;
        QTest::newRow("after a few huge pages") << 4;
    }

    void mappingAheadStopsWhenAsked()
    {
        if (!HeapReserve::active())
            QSKIP("reservations take nothing in this build");
        QFETCH(int, yesAt);
        if (yesAt > 1 && !systemMapsAhead())
            QSKIP("the system maps no memory ahead on advice");
        int asked = 0;
        std::thread([&] {
            HeapReserve reserve;
            reserve.takeIn(24 * 1024 * 1024, [&] { return ++asked == yesAt; });
        }).join();
        QCOMPARE(asked, yesAt);
    }

    // A reservation asked for more than any library needs, however much,
    // takes in a bounded amount and neither throws nor wraps.
    void aReservationOfAnySizeStaysBounded()
    {
        if (!HeapReserve::active())
            QSKIP("reservations take nothing in this build");
        int asked = 0;
        std::thread([&] {
            HeapReserve reserve;
            reserve.takeIn(size_t(1) << 62, [&] { return ++asked == 1; });
            HeapReserve wrapping;
            wrapping.takeIn(SIZE_MAX - 1, [&] { return ++asked == 2; });
        }).join();
        QCOMPARE(asked, 1);
    }

    // A thread that took in as much before holds that memory in its heap
    // and takes in nothing again; a larger reservation still does.
    void aThreadTakesInOnlyWhatItNeverHad()
    {
        if (!HeapReserve::active())
            QSKIP("reservations take nothing in this build");
        int askedAgain = -1, askedLarger = -1;
        std::thread([&] {
            constexpr size_t size = 12 * 1024 * 1024;
            auto asked = [](size_t bytes) {
                int count = 0;
                HeapReserve reserve;
                reserve.takeIn(bytes, [&] { return ++count > 1; });
                return count;
            };
            asked(size);
            askedAgain = asked(size);
            askedLarger = asked(2 * size);
        }).join();
        QCOMPARE(askedAgain, 0);
        QVERIFY(askedLarger > 0);
    }
};

QTEST_GUILESS_MAIN(tst_HeapReserve)
#include "tst_heapreserve.moc"
