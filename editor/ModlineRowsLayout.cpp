#include "editor/ModlineRowsLayout.h"

#include <QWidget>

#include <algorithm>

ModlineRowsLayout::ModlineRowsLayout(const Widgets &widgets,
                                     const Geometry &geometry,
                                     int initialRows)
    : m_widgets(widgets)
    , m_geometry(geometry)
    , m_shownRows(clampRows(initialRows))
{}

int ModlineRowsLayout::clampRows(int rows)
{
    return std::clamp(rows, kMinRows, kMaxRows);
}

int ModlineRowsLayout::rowsForPreset(const QVariantMap &preset, const QString &enableEntry)
{
    int rows = kMinRows;
    for (int n = kMinRows + 1; n <= kMaxRows; ++n) {
        if (preset.value(enableEntry.arg(n)).toBool())
            rows = n;
    }
    return rows;
}

bool ModlineRowsLayout::showRows(int n)
{
    if (n < kMinRows || n > kMaxRows)
        return false;
    const int height = windowHeight(n);
    m_widgets.window->setFixedHeight(height);
    for (QWidget *widget : std::as_const(m_widgets.sizedWithWindow))
        widget->setFixedHeight(height);
    const int y = buttonY(n);
    m_widgets.addButton->setGeometry(kAddButtonX, y, kButtonSide, kButtonSide);
    m_widgets.deleteButton->setGeometry(kDeleteButtonX, y, kButtonSide, kButtonSide);
    m_rowsOnScreen = n;
    for (int index = kMinRows; index < kMaxRows; ++index) {
        if (QWidget *row = m_widgets.row(index, index < n))
            row->setVisible(index < n);
    }
    return true;
}

void ModlineRowsLayout::stepRows(int delta)
{
    m_shownRows = clampRows(m_shownRows + delta);
    showRows(m_shownRows);
}

void ModlineRowsLayout::showRowsForPreset(const QVariantMap &preset, const QString &enableEntry)
{
    showRowsNeeded(rowsForPreset(preset, enableEntry));
}

void ModlineRowsLayout::showRowsNeeded(int rows)
{
    m_shownRows = clampRows(rows);
    showRows(m_shownRows);
}

void ModlineRowsLayout::showDisplaySettings(bool on)
{
    const int width = on ? m_geometry.wideWidth : m_geometry.narrowWidth;
    m_widgets.window->setFixedWidth(width);
    for (QWidget *widget : std::as_const(m_widgets.sizedWithWindow))
        widget->setFixedWidth(width);
    m_widgets.headerLine->setFixedWidth(width - m_geometry.headerLineInset);
}
