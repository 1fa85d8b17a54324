#include "hosted/LockoutRelay.h"

#include "hosted/DataCooker.h"
#include "hosted/HostedLog.h"

void LockoutRelay::addCooker(DataCooker *cooker)
{
    m_cookers.append(cooker);
    cooker->slotSetLockoutRelay(this);
}

QList<int> LockoutRelay::keysDown() const
{
    QList<int> down;
    for (const DataCooker *cooker : m_cookers) {
        if (cooker->isKeyDown())
            down.append(cooker->keyIndex());
    }
    return down;
}

void LockoutRelay::slotLockoutKeyPressedReleased(int keyNumber, bool pressedReleased)
{
    for (DataCooker *cooker : std::as_const(m_cookers)) {
        if (pressedReleased) {
            cooker->lockoutRegister(keyNumber);
        } else if (!cooker->lockoutRemove(keyNumber)) {
            qCDebug(lcHosted)
                << "WARNING: trying to remove key from lockout list that is not present";
        }
    }
}

void LockoutRelay::slotClearLockoutLists()
{
    for (DataCooker *cooker : std::as_const(m_cookers))
        cooker->clearLockoutList();
}

void LockoutRelay::slotConnected(bool)
{
    slotClearLockoutLists();
}
