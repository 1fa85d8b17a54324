#pragma once

// For tests that run real threads: a warning of Qt's own (a cross-thread
// object use, a queued type that is not registered) ends the test instead of
// scrolling by. The program's own "WARNING: " lines come at warning level
// too, under its "trevasko." categories: they are the test's to check and
// end nothing, which is why QT_FATAL_WARNINGS, which takes every warning,
// is not used.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTest>
#include <QtGlobal>

namespace QtWarningsFatal {

// A warning or worse that Qt printed, not the program.
inline bool isQtWarning(QtMsgType type, const QMessageLogContext &context)
{
    const bool programLine = context.category && qstrncmp(context.category, "trevasko.", 9) == 0;
    return (type == QtWarningMsg || type == QtCriticalMsg) && !programLine;
}

inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler())
        previousHandler()(type, context, message);
    if (isQtWarning(type, context))
        qFatal("a Qt warning in a test that runs real threads: %s", qPrintable(message));
}

// Runs the test object as QTest::qExec does, with the rule above over Qt
// Test's own message handler (which qInit installs).
inline int exec(QObject *test, int argc, char **argv)
{
    QTest::qInit(test, argc, argv);
    previousHandler() = qInstallMessageHandler(handler);
    const int result = QTest::qRun();
    qInstallMessageHandler(previousHandler());
    QTest::qCleanup();
    return result;
}

} // namespace QtWarningsFatal
