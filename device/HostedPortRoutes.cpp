/*
 * Caches routes by the port string's storage pointer.
 */
#include "device/HostedPortRoutes.h"

HostedPortRoutes::HostedPortRoutes(Resolve resolve)
    : m_resolve(std::move(resolve))
{}

HostedPortRoutes::Target HostedPortRoutes::route(const QString &port)
{
    // Strings without storage of their own resolve every time.
    if (!port.data_ptr().isMutable())
        return m_resolve(port);
    const auto kept = m_kept.constFind(port.constData());
    if (kept != m_kept.constEnd() && kept->port.size() == port.size())
        return kept->target;
    // A full cache restarts empty.
    if (m_kept.size() >= kMaxKept)
        m_kept.clear();
    const Target target = m_resolve(port);
    m_kept.insert(port.constData(), {port, target});
    return target;
}
