#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

// What a form stores for a field and how a recalled entry goes back into it,
// by the widget's kind, with one rule for every form (settings, key, modline
// and nav editors).
namespace FieldValues {

// What the key, modline and nav editors call their entries in warnings.
inline QString presetEntryNoun()
{
    return QStringLiteral("preset entry");
}

// A recalled entry, read the way a widget can take it. A missing entry
// gives nothing and is not worth a word; an entry of the wrong type (a text
// for a number) or a number that is not finite is reported in one
// "WARNING: " line and read as missing. Numbers are bounded before any cast,
// so no value of a file can overflow or wrap one.
class EntryReader
{
public:
    // name: the entry's full name, for the warning; noun: what the form
    // calls its entries there ("setting", "preset entry").
    EntryReader(const QVariant &entry, const QString &name, const QString &noun);

    // A finite number, from an integer or a real.
    std::optional<double> number() const;
    // The number times scale within [min, max]; a missing entry reads as 0,
    // raised to the minimum. A number outside is reported and gives the
    // nearest end.
    double numberInRange(double min, double max, double scale = 1.0) const;
    // The same, rounded to the nearest integer.
    int integerInRange(int min, int max, double scale = 1.0) const;
    // true or false, or a finite number (0 is false); missing is false.
    bool truth() const;
    std::optional<QString> text() const;

private:
    void report(const QString &line) const;
    void reject(const char *wanted) const;

    QVariant m_entry;
    QString m_name;
    QString m_noun;
    // One entry recalled into several widgets (a row's eight channel boxes)
    // is reported once.
    mutable bool m_reported = false;
};

// Check box or radio button: its checked state; spin box or slider: its
// integer times scale (an integer when scale is 1); double spin box: its
// real; combo box: its current item's text; line edit: its text. An
// invalid QVariant for any other widget.
QVariant stored(const QWidget *widget, double scale = 1.0);

// Puts a recalled entry back: a truth value into a check box or radio
// button, a number into a spin box, slider or double spin box (bounded by
// its range; divided by scale), the item whose text equals the entry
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
