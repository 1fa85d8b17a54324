/*
 * Fans each key's press or release out to every registered lockout list in the order keys were
 * added, and empties all lists on request or on any connection change.
 */
#include "hosted/LockoutRelay.h"

#include "core/GuiThread.h"
#include "hosted/HostedLog.h"
#include "hosted/LockoutList.h"

void LockoutRelay::addKey(LockoutList *key)
{
    m_keys.append(key);
}

QList<int> LockoutRelay::keysDown() const
{
    QList<int> down;
    for (const LockoutList *key : m_keys) {
        if (key->isKeyDown())
            down.append(key->keyIndex());
    }
    return down;
}

void LockoutRelay::slotLockoutKeyPressedReleased(int keyNumber, bool pressedReleased)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (LockoutList *key : std::as_const(m_keys)) {
        if (pressedReleased) {
            key->lockoutRegister(keyNumber);
        } else if (!key->lockoutRemove(keyNumber)) {
            qCDebug(lcHosted)
                << "WARNING: trying to remove key from lockout list that is not present";
        }
    }
}

void LockoutRelay::slotClearLockoutLists()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (LockoutList *key : std::as_const(m_keys))
        key->clearLockoutList();
}

// Connecting and disconnecting both clear; the flag is ignored.
void LockoutRelay::slotConnected(bool)
{
    slotClearLockoutLists();
}
