#pragma once

#include "core/EntryReader.h"

#include <QString>
#include <QVariant>

class QWidget;

// What a form stores for a field and how a recalled entry goes back into it,
// by the widget's kind, with one rule for every form (settings, key, modline
// and nav editors).
namespace FieldValues {

// A recalled entry, read the way a widget can take it (core's rule, which
// the hosted engine's recall without a window reads by too).
using EntryReader = ::EntryReader;

// Check box or radio button: its checked state; spin box or slider: its
// integer times scale (an integer when scale is 1); double spin box: its
// real; combo box: its current item's text; line edit: its text. An
// invalid QVariant for any other widget.
QVariant stored(const QWidget *widget, double scale = 1.0);

// Puts a recalled entry back: a truth value into a check box or radio
// button, a number into a spin box, slider or double spin box (bounded by
// its range silently, as the box clamps; divided by scale; an unscaled
// spin box or slider also takes a text holding a decimal integer, as
// EntryReader::integerInRange reads), the item whose text equals the entry
// exactly into a combo box (no current item when none does) and text into a
// line edit. What the reader reads as missing gives false, the number 0
// within the range, no item or the empty text.
//
// A radio button in an exclusive group takes exactly the recalled state:
// the group's exclusivity is off while it is set, so recalling one button
// never unchecks (and stores) another, and a false is not refused. A radio
// button that is only auto-exclusive keeps its selection: Qt refuses to
// uncheck the checked one.
void recall(QWidget *widget, const EntryReader &entry, double scale = 1.0);

} // namespace FieldValues
