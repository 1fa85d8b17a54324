#pragma once

#include <QList>
#include <QObject>

class DataCooker;

// Keeps the ten key cookers' lockout lists identical: every press or release
// a cooker reports is applied to each list in key index order. The main
// window owns one and hands it to every cooker when it wires them.
class LockoutRelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Cookers in key index order.
    void addCooker(DataCooker *cooker);
    const QList<DataCooker *> &cookers() const { return m_cookers; }
    // The indexes of the keys that are down, in key index order.
    QList<int> keysDown() const;

public slots:
    void slotLockoutKeyPressedReleased(int keyNumber, bool pressedReleased);
    // Entries of keys whose release will never arrive (the device went away
    // or came back) must not block other keys.
    void slotClearLockoutLists();
    void slotConnected(bool connected);

private:
    QList<DataCooker *> m_cookers;
};
