#include "editor/ModlineRowsLayout.h"

#include <QWidget>

#include <algorithm>
#include <utility>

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
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        const bool cutOff = (!m_wide && place.x() >= m_geometry.narrowWidth) ||
                            (m_cover && widget != m_cover && !m_cover->isHidden() &&
                             m_cover->geometry().contains(place));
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

void ModlineRowsLayout::orderTabs(const QList<QWidget *> &header) const
{
    QList<QWidget *> order = header;
    for (int index = 0; index < trevasko::kModlineCount; ++index) {
        QWidget *row = m_widgets.row(index, false);
        if (!row)
            continue;
        // A row is one line of fields, read from left to right; a value page
        // built later lies among them, wherever it joined the chain.
        QList<QWidget *> fields;
        for (QWidget *field : row->findChildren<QWidget *>()) {
            // A spin box's text field stands for its box, and a menu's list
            // is a window of its own.
            if (!field->focusProxy() && field->window() == m_widgets.window)
                fields.append(field);
        }
        const auto place = [row](const QWidget *w) {
            const QPoint at = w->mapTo(row, QPoint(0, 0));
            return std::pair(at.x(), at.y());
        };
        std::stable_sort(fields.begin(), fields.end(),
                         [&place](const QWidget *a, const QWidget *b) {
                             return place(a) < place(b);
                         });
        order += fields;
    }
    order << m_widgets.addButton << m_widgets.deleteButton;

    // QWidget::setTabOrder passes a widget that takes no focus by: a widget
    // held from the focus takes its own policy while the chain is set.
    QList<QWidget *> held;
    for (QWidget *widget : std::as_const(order)) {
        const QVariant policy = widget->property(kHeldFocusPolicy);
        if (policy.isValid()) {
            widget->setFocusPolicy(Qt::FocusPolicy(policy.toInt()));
            held.append(widget);
        }
    }
    QWidget *previous = nullptr;
    for (QWidget *widget : std::as_const(order)) {
        if (widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    for (QWidget *widget : std::as_const(held))
        widget->setFocusPolicy(Qt::NoFocus);
}
