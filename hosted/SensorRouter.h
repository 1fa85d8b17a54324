#pragma once

#include <QList>
#include <QObject>

class DataCooker;
class NavDataCooker;

// Hands every sensor update to the eleven cookers with direct calls, in
// wiring order (keys 0 to 9, then the nav pad), on the thread the engine
// lives on (the engine thread in the program): the updates cross from the
// receive thread once, in batches (SensorHop), instead of once per cooker.
class SensorRouter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void addKeyCooker(DataCooker *cooker);
    void setNavCooker(NavDataCooker *cooker);

public slots:
    void slotUpdateSensor(int cc, int data);

private:
    QList<DataCooker *> m_keyCookers;
    NavDataCooker *m_navCooker = nullptr;
};
