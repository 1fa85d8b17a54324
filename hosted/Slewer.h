#pragma once

#include "core/EngineServices.h"
#include "core/TimerService.h"

#include <QObject>

// Moves a modline's value toward a new target in 1 ms steps, so that it
// arrives after the modline's slew time. Only changes of the integer part
// leave, so a steady value costs nothing downstream.
class Slewer : public QObject
{
    Q_OBJECT
public:
    explicit Slewer(const EngineServices &services, QObject *parent = nullptr);

    double slewValue() const { return m_slewValue; }
    double slewTarget() const { return m_slewTarget; }
    double slewStep() const { return m_slewStep; }
    int lastEmitted() const { return m_lastEmitted; }
    bool isSlewing() const { return m_slewClock->isActive(); }

public slots:
    // Aims at target so that it is reached after time ticks of 1 ms,
    // starting from wherever the value stands now.
    void slotSlew(double target, double time);
    // One 1 ms tick.
    void slotUpdate();
    // Stops where the value stands: nothing more leaves, and the next
    // request starts from here.
    void stop();
    // Stops and stands at value as if it had last sent it: the next
    // request starts from there, and a target equal to it is reached.
    void standAt(int value);
    // Stops and stands as when made: at 0, having sent nothing, so the
    // next request's first tick sends the 0 it starts from.
    void standAsMade();

signals:
    void signalOutput(int output);

private:
    EngineTimer *m_slewClock;
    double m_slewValue = 0;
    double m_slewTarget = 0;
    double m_slewStep = 0;
    // -1 so that the very first tick reports where the value stands.
    int m_lastEmitted = -1;
};
