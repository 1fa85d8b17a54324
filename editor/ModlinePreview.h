#pragma once

#include "core/EngineServices.h"

#include <QObject>

class EngineTimer;
class ModlineRowFront;
class ModlineWidgets;
struct ModlinePreviewValues;
class QWidget;

// Shows a chain's raw, result and output values in its row's preview boxes
// while the row is visible, when they have moved, at most about 30 times a
// second: the chain runs at the pace of the sensor stream (or 1 ms slew
// steps), and formatting spin boxes for every value would cost more than
// the chain. The chain tells the preview of the first change after each
// refresh (ModlineChain::askPreviewMoved); the preview then refreshes once
// its period since the last refresh is over, and sleeps while nothing
// moves. Shared by key and nav rows. The chain may run on another thread:
// the preview reads only the values it publishes (ModlinePreviewValues),
// and the chain's notice reaches it queued.
class ModlinePreview : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 33;

    // front: its model's chain outlives the preview.
    ModlinePreview(QWidget *row,
                   const ModlineRowFront &front,
                   const ModlineWidgets &widgets,
                   const EngineServices &services);
    ~ModlinePreview() override;

    // A refresh is due: the chain moved since the last one.
    bool isRefreshPending() const;
    // Shows what changed since the last refresh, now.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void slotChainMoved();
    void slotRefreshDue();

    QWidget *m_row;
    ModlinePreviewValues &m_values;
    const ModlineWidgets &m_widgets;
    TimerService &m_time;
    EngineTimer *m_timer;
    quint64 m_shownEntry = 0;
    quint64 m_shownOutput = 0;
    qint64 m_refreshedAtMs = 0;
};
