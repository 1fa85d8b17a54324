#pragma once

// What the code under test prints, for the tests that check their debug
// lines; the lines are not printed. Safe to fill from worker threads. Qt's
// own warnings also go on to the handler before (Qt Test's, which reports
// them).

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the debug lines printed while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    int count(const QString &line) const
    {
        QMutexLocker locker(&m_lock);
        return int(m_lines.count(line));
    }
    int countStartingWith(const QString &prefix) const
    {
        QMutexLocker locker(&m_lock);
        int n = 0;
        for (const QString &line : m_lines)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QStringList lines() const
    {
        QMutexLocker locker(&m_lock);
        return m_lines;
    }
    void clear()
    {
        QMutexLocker locker(&m_lock);
        m_lines.clear();
        m_qtWarnings.clear();
    }
    // What Qt printed as a warning or worse (qWarning, qCritical), as
    // opposed to the system's own lines, which come under its "trevasko."
    // categories (its "WARNING: " lines at warning level).
    QStringList qtWarnings() const
    {
        QMutexLocker locker(&m_lock);
        return m_qtWarnings;
    }
    // The system's own warnings: lines beginning "WARNING: ".
    QStringList warnings() const
    {
        QMutexLocker locker(&m_lock);
        QStringList found;
        for (const QString &line : m_lines) {
            if (line.startsWith(QLatin1String("WARNING: ")))
                found.append(line);
        }
        return found;
    }

private:
    // A warning or worse that Qt printed, not the program.
    static bool isQtWarning(QtMsgType type, const QMessageLogContext &context)
    {
        const bool programLine = context.category && qstrncmp(context.category, "trevasko.", 9) == 0;
        return (type == QtWarningMsg || type == QtCriticalMsg) && !programLine;
    }

    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *const current = s_current;
        if (!current)
            return;
        const bool qtWarning = isQtWarning(type, context);
        {
            QMutexLocker locker(&current->m_lock);
            current->m_lines.append(message);
            if (qtWarning)
                current->m_qtWarnings.append(message);
        }
        if (qtWarning && current->m_previous)
            current->m_previous(type, context, message);
    }

    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_lock;
    QStringList m_lines;
    QStringList m_qtWarnings;
};
