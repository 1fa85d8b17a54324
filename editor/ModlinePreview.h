#pragma once

#include "core/EngineServices.h"

#include <QObject>

class EngineTimer;
class ModlineChain;
class ModlineWidgets;
class QWidget;

// Shows a chain's raw, result and output values in its row's preview boxes,
// at most about 30 times a second and only while the row is visible: the
// chain runs at the pace of the sensor stream (or 1 ms slew steps), and
// formatting spin boxes for every value would cost more than the chain.
// Shared by key and nav rows.
class ModlinePreview : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 33;

    ModlinePreview(QWidget *row,
                   const ModlineChain &chain,
                   const ModlineWidgets &widgets,
                   const EngineServices &services);

    bool isRunning() const;
    // Shows what changed since the last refresh, now.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();

    QWidget *m_row;
    const ModlineChain &m_chain;
    const ModlineWidgets &m_widgets;
    EngineTimer *m_timer;
    quint64 m_shownEntry = 0;
    quint64 m_shownOutput = 0;
};
