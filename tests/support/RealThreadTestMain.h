#pragma once

// The main() of a test that runs real threads under a widget application.
// Such tests run with fatal warnings, and the toolkit warns when the session
// has no runtime folder: the test gets a private one. debugFilterRules
// silences the debug lines the test is not about ("" for none).

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#define REAL_THREAD_TEST_MAIN(TestObject, debugFilterRules)                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QTemporaryDir runtimeDir;                                                                  \
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))                                        \
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));                      \
        QApplication app(argc, argv);                                                              \
        const QString rules = QStringLiteral(debugFilterRules);                                    \
        if (!rules.isEmpty())                                                                      \
            QLoggingCategory::setFilterRules(rules);                                               \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
