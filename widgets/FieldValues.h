#pragma once

#include <QVariant>

class QWidget;

// What an editor stores for a widget and how a recalled value goes back
// into it, by the widget's kind. Shared by every editor whose stored fields
// are plain widgets.
namespace WidgetValues {

// Check box or radio button: its checked state; spin box: its integer;
// double spin box: its real; combo box: its current item's text; line edit:
// its text. An invalid QVariant for any other widget.
QVariant stored(const QWidget *widget);

// Puts a stored value back: a truth value (0, 1, false, true) into a check
// box or radio button, a number into a spin box (which bounds it to its
// range), a real into a double spin box, the item whose text equals the
// value exactly into a combo box (no current item when none does) and text
// into a line edit. A missing value (invalid QVariant) reads as false, 0 or
// the empty text.
//
// A radio button in an exclusive group takes exactly the recalled state:
// the group's exclusivity is off while it is set, so recalling one button
// never unchecks (and stores) another, and a false is not refused.
void recall(QWidget *widget, const QVariant &value);

} // namespace WidgetValues
