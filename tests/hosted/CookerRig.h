#pragma once

// Shared by the cooker tests: ten key cookers and the nav cooker wired as the
// main window wires them, on a manual clock with inline workers, and small
// recorders for what they emit and print.

#include "hosted/DataCooker.h"
#include "hosted/LockoutRelay.h"
#include "hosted/NavDataCooker.h"
#include "hosted/SensorRouter.h"
#include "core/TimerService.h"
#include "core/EngineServices.h"

#include "LogCapture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <array>
#include <memory>

struct SourceValue
{
    int data;
    int modline;
    QString source;
    bool operator==(const SourceValue &) const = default;
};

inline char *toString(const SourceValue &value)
{
    return QTest::toString(
        QStringLiteral("(%1, %2, %3)").arg(value.data).arg(value.modline).arg(value.source));
}

// Records every source value a cooker emits.
template <typename Cooker> class SourceRecorder
{
public:
    explicit SourceRecorder(Cooker *cooker)
    {
        QObject::connect(cooker, &Cooker::signalTransformSource, &m_context,
                         [this](int data, int modline, const QString &source) {
                             values.append({data, modline, source});
                         });
    }

    // The values one modline keeps, as a modline with that source would.
    QList<int> valuesFor(int modline, const QString &source) const
    {
        QList<int> kept;
        for (const SourceValue &value : values) {
            if (value.modline == modline && value.source == source)
                kept.append(value.data);
        }
        return kept;
    }

    QList<int> valuesOf(const QString &source) const { return valuesFor(0, source); }

    QList<SourceValue> values;

private:
    QObject m_context;
};

// The ten key cookers and the nav cooker, wired among themselves and to the
// lockout relay the way the main window wires them.
struct CookerRig
{
    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    LockoutRelay relay;
    SensorRouter router;
    std::array<std::unique_ptr<DataCooker>, trevasko::kKeyCount> keys;
    std::unique_ptr<NavDataCooker> nav;
    QList<int> presses; // key indexes, in the order the presses were heard
    QList<int> releases;

    CookerRig()
    {
        for (int i = 0; i < trevasko::kKeyCount; ++i) {
            keys[i] = std::make_unique<DataCooker>(i, services);
            keys[i]->joinLockoutRelay(&relay);
            router.addKeyCooker(keys[i].get());
        }
        nav = std::make_unique<NavDataCooker>(services);
        router.setNavCooker(nav.get());
        for (int i = 0; i < trevasko::kKeyCount; ++i) {
            DataCooker *key = keys[i].get();
            QObject::connect(nav.get(), &NavDataCooker::signalNavDecade, key,
                             &DataCooker::slotReceiveNavDecade);
            QObject::connect(nav.get(), &NavDataCooker::signalNavY, key,
                             &DataCooker::slotReceiveNavY);
            for (int j = 0; j < trevasko::kKeyCount; ++j)
                QObject::connect(key, &DataCooker::signalThisKeyPressed, keys[j].get(),
                                 &DataCooker::slotReceiveKeyPressed);
            QObject::connect(key, &DataCooker::signalThisKeyPressed, &relay,
                             [this](int k) { presses.append(k); });
            QObject::connect(key, &DataCooker::signalThisKeyOff, &relay,
                             [this](int k) { releases.append(k); });
        }
    }

    DataCooker &key(int index) { return *keys[index]; }

    void setKeySafetyMode(int mode)
    {
        for (auto &key : keys)
            key->slotSetKeySafetyMode(mode);
    }

    // One sensor update, as the parser delivers it.
    void send(int cc, int value) { router.slotUpdateSensor(cc, value); }

    // All four corner sensors of a key, in controller order.
    void sendKey(int index, int s0, int s1, int s2, int s3)
    {
        const int base = DataCooker::sensorBaseCcFor(index);
        send(base, s0);
        send(base + 1, s1);
        send(base + 2, s2);
        send(base + 3, s3);
    }
    void pressKey(int index, int pressure = 100)
    {
        sendKey(index, pressure, pressure, pressure, pressure);
    }
    void releaseKey(int index) { sendKey(index, 0, 0, 0, 0); }

    bool listsEqual() const
    {
        for (const auto &key : keys) {
            if (key->lockoutList() != keys[0]->lockoutList())
                return false;
        }
        return true;
    }
};

// A single key cooker on a manual clock with inline workers.
struct SingleCooker
{
    ManualTimerService time;
    EngineServices services{&time, &WorkerHosting::inlineHosting()};
    DataCooker cooker;
    SourceRecorder<DataCooker> recorder{&cooker};

    explicit SingleCooker(int keyIndex = 0)
        : cooker(keyIndex, services)
    {}

    void sendKey(int s0, int s1, int s2, int s3)
    {
        const int base = cooker.sensorBaseCc();
        cooker.slotUpdateVals(base, s0);
        cooker.slotUpdateVals(base + 1, s1);
        cooker.slotUpdateVals(base + 2, s2);
        cooker.slotUpdateVals(base + 3, s3);
    }
    void press(int pressure = 100) { sendKey(pressure, pressure, pressure, pressure); }
    void release() { sendKey(0, 0, 0, 0); }
    void setSources(const QString &source, QList<int> modlines)
    {
        for (int modline : modlines)
            cooker.slotSetSource(source, modline);
    }
};
