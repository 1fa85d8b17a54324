#pragma once

// The settings window needs a widget application; the MIDI layer's threads
// run underneath. The build runs these tests with fatal warnings.

#include "midi/MidiTypes.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#define SETTINGS_THREAD_TEST_MAIN(TestObject)                                                      \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        /* Without a runtime folder the widget platform warns, which would end the test. */        \
        QTemporaryDir runtimeDir;                                                                  \
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))                                        \
            qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());                           \
        QApplication app(argc, argv);                                                              \
        registerMidiMetaTypes();                                                                   \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
