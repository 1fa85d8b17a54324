/*
 * Tests that HostedPortRoutes runs its resolver once for each QString storage it is given and then
 * answers from what it kept. The Ports fixture's resolver reads the endpoints table and counts
 * every call, so each test can tell cached answers from fresh look-ups. Going by the counts
 * expected, copies sharing one storage hit the cache, while a string with its own storage, even
 * with equal characters, is looked up anew. clear() drops what was kept, and keptCount() never
 * passes kMaxKept.
 */
#include "device/HostedPortRoutes.h"

#include <QTest>

namespace {

// Resolves by a table that a test changes as ports come and go, counting
// the look-ups.
struct Ports
{
    QHash<QString, MIDIEndpointRef> endpoints;
    int lookUps = 0;

    HostedPortRoutes routes{[this](const QString &port) {
        ++lookUps;
        // A port missing from the table resolves to endpoint 0.
        return HostedPacketLists::Target{false, endpoints.value(port, 0)};
    }};

    MIDIEndpointRef endpointFor(const QString &port) { return routes.route(port).endpoint; }
};

} // namespace

class HostedPortRoutesTest : public QObject
{
    Q_OBJECT

private slots:
    void aRowsPortIsLookedUpOncePerTextItHolds()
    {
        Ports ports;
        ports.endpoints = {{"Synth", 7}, {"Drums", 9}};
        const QString synth = QString::fromLatin1("Synth");
        const QString drums = QString::fromLatin1("Drums");
        for (int packet = 0; packet < 5; ++packet) {
            QCOMPARE(ports.endpointFor(synth), MIDIEndpointRef(7));
            QCOMPARE(ports.endpointFor(drums), MIDIEndpointRef(9));
        }
        // Ten route() calls over five packets need only one look-up per string.
        QCOMPARE(ports.lookUps, 2);

        // An edit of the row's text is a text of its own, even where the
        // old one still stands elsewhere.
        QString edited = synth;
        // replace() detaches edited from synth's shared storage, so synth keeps its cached route.
        edited.replace(0, 5, QStringLiteral("Drums"));
        QCOMPARE(ports.endpointFor(edited), MIDIEndpointRef(9));
        QCOMPARE(ports.endpointFor(synth), MIDIEndpointRef(7));
        // Two earlier look-ups plus one for the edited string; synth is answered from the cache.
        QCOMPARE(ports.lookUps, 3);

        // Texts without storage of their own are looked up every time.
        QCOMPARE(ports.endpointFor(QStringLiteral("Synth")), MIDIEndpointRef(7));
        QCOMPARE(ports.endpointFor(QStringLiteral("Synth")), MIDIEndpointRef(7));
        // Each QStringLiteral call makes new storage, so both calls add a look-up: 3 + 2 = 5.
        QCOMPARE(ports.lookUps, 5);
    }

    void clearedRoutesFollowThePortsAsTheyChange()
    {
        Ports ports;
        ports.endpoints = {{"Synth", 7}};
        const QString synth = QString::fromLatin1("Synth");
        QCOMPARE(ports.endpointFor(synth), MIDIEndpointRef(7));
        ports.endpoints.remove("Synth");
        // Without clear() the kept route would still answer 7.
        ports.routes.clear();
        QCOMPARE(ports.endpointFor(synth), MIDIEndpointRef(0));
        ports.endpoints.insert("Synth", 12);
        ports.routes.clear();
        QCOMPARE(ports.endpointFor(synth), MIDIEndpointRef(12));
    }

    void settingsPushedOverAndOverKeepBoundedRoutes()
    {
        Ports ports;
        ports.endpoints = {{"Synth", 7}};
        for (int push = 0; push < 3 * HostedPortRoutes::kMaxKept; ++push) {
            // Each push builds a new string with its own storage, so every pass adds a route to
            // keep.
            const QString fresh = QString::fromLatin1("Synth");
            QCOMPARE(ports.endpointFor(fresh), MIDIEndpointRef(7));
            QVERIFY(ports.routes.keptCount() <= HostedPortRoutes::kMaxKept);
        }
    }
};

QTEST_GUILESS_MAIN(HostedPortRoutesTest)
#include "tst_hostedportroutes.moc"
