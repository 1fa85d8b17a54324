#pragma once

#include "device/HostedPacketLists.h"

#include <QHash>
#include <QString>

#include <functional>

// Where hosted packets for a port name go, worked out once per port text a
// row sends with instead of once per packet. A row's port is one string for
// as long as its settings stand, and every packet it sends carries that same
// string, so a route is kept by the string's storage: the kept copy holds
// that storage, which therefore cannot be freed and reused for another text,
// and an edit of the owner's string leaves it for a new one (a shared string
// is copied before it changes), which resolves afresh. Texts without storage
// of their own (literals, raw data) resolve every time.
//
// The owner clears the routes whenever the ports change, so no route
// outlives the endpoint it names.
class HostedPortRoutes
{
public:
    using Target = HostedPacketLists::Target;
    using Resolve = std::function<Target(const QString &port)>;

    // Past this many kept texts (settings pushed again and again each bring
    // a new one), the routes start afresh.
    static constexpr int kMaxKept = 256;

    explicit HostedPortRoutes(Resolve resolve);

    Target route(const QString &port);
    void clear() { m_kept.clear(); }
    int keptCount() const { return int(m_kept.size()); }

private:
    struct Kept
    {
        QString port;
        Target target;
    };

    Resolve m_resolve;
    QHash<const QChar *, Kept> m_kept;
};
