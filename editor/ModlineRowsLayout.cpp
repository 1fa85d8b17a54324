#include "editor/ModlineRowsLayout.h"

#include <QWidget>

#include <algorithm>

namespace {

// Where a cut-off widget keeps the focus policy it had, until the window is
// wide again.
constexpr const char *kHeldFocusPolicy = "trevaskoHeldFocusPolicy";

} // namespace

ModlineRowsLayout::ModlineRowsLayout(const Widgets &widgets,
                                     const Geometry &geometry,
                                     int initialRows)
    : m_widgets(widgets)
    , m_geometry(geometry)
    , m_shownRows(clampRows(initialRows))
{
    settleFocus(m_widgets.window);
}

int ModlineRowsLayout::clampRows(int rows)
{
    return std::clamp(rows, kMinRows, trevasko::kModlineCount);
}

int ModlineRowsLayout::rowsForPreset(const QVariantMap &preset, const QString &enableEntry)
{
    int rows = kMinRows;
    for (int n = kMinRows + 1; n <= trevasko::kModlineCount; ++n) {
        if (preset.value(enableEntry.arg(n)).toBool())
            rows = n;
    }
    return rows;
}

bool ModlineRowsLayout::showRows(int n)
{
    if (n < kMinRows || n > trevasko::kModlineCount)
        return false;
    const int height = windowHeight(n);
    m_widgets.window->setFixedHeight(height);
    for (QWidget *widget : std::as_const(m_widgets.sizedWithWindow))
        widget->setFixedHeight(height);
    const int y = buttonY(n);
    m_widgets.addButton->setGeometry(kAddButtonX, y, kButtonSide, kButtonSide);
    m_widgets.deleteButton->setGeometry(kDeleteButtonX, y, kButtonSide, kButtonSide);
    m_rowsOnScreen = n;
    for (int index = kMinRows; index < trevasko::kModlineCount; ++index) {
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
    m_wide = on;
    settleFocus(m_widgets.window);
}

void ModlineRowsLayout::settleFocus(QWidget *part) const
{
    QWidget *const window = m_widgets.window;
    QList<QWidget *> widgets = part->findChildren<QWidget *>();
    widgets.prepend(part);
    QWidget *const focused = window->focusWidget();
    bool focusCutOff = false;
    for (QWidget *widget : std::as_const(widgets)) {
        // A list a menu opens is a window of its own.
        if (widget == window || widget->window() != window)
            continue;
        const bool cutOff = !m_wide && widget->mapTo(window, QPoint(0, 0)).x() >=
                                           m_geometry.narrowWidth;
        const QVariant held = widget->property(kHeldFocusPolicy);
        if (cutOff && widget->focusPolicy() != Qt::NoFocus) {
            widget->setProperty(kHeldFocusPolicy, int(widget->focusPolicy()));
            widget->setFocusPolicy(Qt::NoFocus);
        } else if (!cutOff && held.isValid()) {
            widget->setFocusPolicy(Qt::FocusPolicy(held.toInt()));
            widget->setProperty(kHeldFocusPolicy, QVariant());
        }
        focusCutOff = focusCutOff || (cutOff && widget == focused);
    }
    // A key pressed now would change what cannot be seen.
    if (focusCutOff)
        focused->clearFocus();
}
