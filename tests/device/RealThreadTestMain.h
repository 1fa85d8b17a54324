#pragma once

// For tests that run the MIDI layer's own threads: any Qt warning there
// (a cross-thread object use, a queued type that is not registered) ends
// the test instead of scrolling by (QtWarningsFatal).

#include "QtWarningsFatal.h"

#include <QCoreApplication>
#include <QTest>

#define TREVASKO_REAL_THREAD_TEST_MAIN(TestObject)                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QtWarningsFatal::exec(&test, argc, argv);                                           \
    }
