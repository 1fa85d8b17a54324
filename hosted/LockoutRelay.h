#pragma once

#include <QList>
#include <QObject>

class LockoutList;

// Keeps the ten keys' lockout lists identical: every press or release a key
// reports is applied to each list in key index order. The live engine owns
// one and hands it every key's cooker when it wires them; it lives on the
// engine's thread with the cookers, and the connection state reaches it by
// an automatic connection.
class LockoutRelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Keys in key index order.
    void addKey(LockoutList *key);
    // The indexes of the keys that are down, in key index order.
    QList<int> keysDown() const;

public slots:
    void slotLockoutKeyPressedReleased(int keyNumber, bool pressedReleased);
    // Entries of keys whose release will never arrive (the device went away
    // or came back) must not block other keys.
    void slotClearLockoutLists();
    void slotConnected(bool connected);

private:
    QList<LockoutList *> m_keys;
};
