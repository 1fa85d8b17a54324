#pragma once

// A file writer for a FileWriteQueue that holds the first write on the
// writer's thread until released, records what each write would put where,
// in order, and fails the path it is told to; the others are written.

#include "core/GuardedJsonFile.h"
#include "core/JsonFile.h"

#include <QList>
#include <QPair>

#include <mutex>
#include <semaphore>
#include <utility>

struct HeldFileWriter
{
    std::binary_semaphore entered{0};
    std::binary_semaphore release{0};
    std::mutex mutex;
    QList<QPair<QString, QByteArray>> writes;
    bool held = true;

    GuardedJsonFile::FileWriter writer(const QString &failing = QString())
    {
        return [this, failing](const QString &path, const QByteArray &data, QString *error) {
            bool hold = false;
            {
                const std::lock_guard lock(mutex);
                hold = std::exchange(held, false);
            }
            if (hold) {
                entered.release();
                release.acquire();
            }
            const std::lock_guard lock(mutex);
            writes.append({path, data});
            if (path == failing) {
                *error = QStringLiteral("No space left on device");
                return JsonFile::WriteResult::WriteFailed;
            }
            return JsonFile::writeAtomically(path, data, error);
        };
    }

    QList<QPair<QString, QByteArray>> written()
    {
        const std::lock_guard lock(mutex);
        return writes;
    }
};
