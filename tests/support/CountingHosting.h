#pragma once

// Inline worker hosting that counts the workers started and still alive, so
// a test can tell which engine threads the product would have started.

#include "core/EngineServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CountingHosting final : public WorkerHosting
{
public:
    std::unique_ptr<WorkerHost> createHost(const QString &name) override
    {
        class Host final : public WorkerHost
        {
        public:
            Host(CountingHosting &owner, const QString &name)
                : m_owner(owner)
                , m_name(name)
                , m_inner(WorkerHosting::inlineHosting().createHost(name))
            {}
            ~Host() override
            {
                if (m_inner->isRunning())
                    m_owner.m_running.removeOne(m_name);
            }
            void start(QObject *worker) override
            {
                m_inner->start(worker);
                m_owner.m_running.append(m_name);
            }
            bool isRunning() const override { return m_inner->isRunning(); }

        private:
            CountingHosting &m_owner;
            const QString m_name;
            std::unique_ptr<WorkerHost> m_inner;
        };
        return std::make_unique<Host>(*this, name);
    }

    // The names of the workers running now, in the order they started.
    const QStringList &running() const { return m_running; }
    int runningCount() const { return int(m_running.size()); }

private:
    QStringList m_running;
};
