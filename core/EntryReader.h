#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// A recalled entry (a preset's or a setting's), read the way a field can
// take it, with or without a window: the forms read through it
// (FieldValues), and so does the hosted engine when it recalls a preset
// without any. A missing entry gives nothing and is not worth a word; an
// entry of the wrong type (a word for a number) or a number that is not
// finite is reported in one "WARNING: " line and read as missing. Numbers
// are bounded before any cast, so no value of a file can overflow or wrap
// one: a number outside a field's range takes the nearest end silently, as
// a spin box clamps what it is given, and only one beyond what 32 bits
// hold, which no field could be given, is reported as well.
class EntryReader
{
public:
    // name: the entry's full name, for the warning; noun: what the form
    // calls its entries there ("setting", "preset entry").
    EntryReader(const QVariant &entry, const QString &name, const QString &noun);

    // The same reading with no warning, for a reader of entries a window
    // already reports as it recalls them (the settings document beside its
    // window).
    static EntryReader quiet(const QVariant &entry);

    // What the key, modline and nav editors, and the engine's recall, call
    // a preset's entries in warnings.
    static QString presetEntryNoun() { return QStringLiteral("preset entry"); }

    // A finite number, from an integer or a real.
    std::optional<double> number() const;
    // What an integer entry reads: a finite number, or a text that holds a
    // decimal integer: blanks around it, an optional sign and ASCII digits
    // only ("90", " 5 ", "+5", "007"), within 64 bits. A text with a point,
    // an exponent, a hex prefix, a group separator or anything after its
    // digits, a NUL included ("90.0", "1e2", "0x5", "1,000", "64\0"), or an
    // empty one, holds no integer and is reported.
    std::optional<double> numberOrIntegerText() const;
    // What a real entry reads: a finite number, or a text that holds a
    // decimal real by the same rule, with at most one point among its
    // digits (" 0.5 ", "-2", ".5"), finite once read. An exponent, a hex
    // prefix, "nan", "inf" or anything after the digits ("1e400", "0x1",
    // "0.5abc") makes no real and is reported.
    std::optional<double> numberOrRealText() const;
    // A real entry (numberOrRealText) times scale within [min, max]; a
    // missing entry reads as 0, raised to the minimum. A number outside
    // gives the nearest end.
    double numberInRange(double min, double max, double scale = 1.0) const;
    // An integer entry (numberOrIntegerText) within [min, max], rounded to
    // the nearest integer, read as numberInRange reads. With a scale the
    // field holds a real scaled to its steps, so a real entry is read.
    int integerInRange(int min, int max, double scale = 1.0) const;
    // true or false, or a finite number (0 is false); missing is false.
    bool truth() const;
    std::optional<QString> text() const;
    // The text when it is one of items exactly, else the empty text: what a
    // menu of those items shows.
    QString choice(const QStringList &items) const;

private:
    std::optional<double> numberOrText(bool real) const;
    double bounded(std::optional<double> value, double min, double max, double scale) const;
    void report(const QString &line) const;
    void reject(const char *wanted) const;

    QVariant m_entry;
    QString m_name;
    QString m_noun;
    // One entry recalled into several fields (a row's eight channel boxes)
    // is reported once.
    mutable bool m_reported = false;
};

// While one lives, what every entry reader on its thread would report is
// gathered here instead of printed, for a reader of many entries that
// decides what is worth printing (the engine's recall says each cause
// once); print() prints a line as the readers do. The innermost of nested
// ones gathers.
class EntryWarnings
{
public:
    EntryWarnings();
    ~EntryWarnings();
    EntryWarnings(const EntryWarnings &) = delete;
    EntryWarnings &operator=(const EntryWarnings &) = delete;

    const QStringList &lines() const { return m_lines; }
    static void print(const QString &line);

private:
    friend class EntryReader;
    static thread_local EntryWarnings *s_current;
    EntryWarnings *const m_previous;
    QStringList m_lines;
};
