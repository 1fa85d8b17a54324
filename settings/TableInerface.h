#pragma once

#include <QWidget>

class QQuickItem;
class QQuickWidget;

// The calibration view on the settings window's pedal page: shows the Qt
// Quick canvas "qrc:/CalibrationTable.qml" at its own size (112 by 112) at
// the top left and hands the calibration's drawing to the canvas functions
// of the same role.
class TableInerface : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kViewSize = 114;

    explicit TableInerface(QWidget *parent = nullptr);

    // False when the canvas could not be loaded; the view then draws nothing.
    bool isCanvasReady() const { return m_canvas != nullptr; }
    QQuickWidget *quickWidget() const { return m_view; }

public slots:
    // A block of the curve: x and y from 0 to 1 (y grows upward), width in
    // pixels.
    void slotDrawTable(float x, float y, float width);
    void slotDrawLinear();
    void slotClearTable();

private:
    QQuickWidget *m_view = nullptr;
    QQuickItem *m_canvas = nullptr;
};
