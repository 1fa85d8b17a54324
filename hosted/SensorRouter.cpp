/*
 * Hands each sensor update, by direct calls, to the key cookers in the order they were added, and
 * then to the nav cooker when one is set.
 */
#include "hosted/SensorRouter.h"

#include "core/GuiThread.h"
#include "hosted/DataCooker.h"
#include "hosted/NavDataCooker.h"

void SensorRouter::addKeyCooker(DataCooker *cooker)
{
    m_keyCookers.append(cooker);
}

void SensorRouter::setNavCooker(NavDataCooker *cooker)
{
    m_navCooker = cooker;
}

void SensorRouter::slotUpdateSensor(int cc, int data)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (DataCooker *cooker : std::as_const(m_keyCookers))
        cooker->slotUpdateVals(cc, data);
    // Null until setNavCooker is called, and a null passed there detaches the nav pad again.
    if (m_navCooker)
        m_navCooker->slotUpdateVals(cc, data);
}
