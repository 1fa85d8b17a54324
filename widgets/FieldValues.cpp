/*
 * Reads what a form stores from each widget and puts recalled entries back, with EntryReader
 * turning a QVariant entry into the number, truth value or text a widget takes. A reader logs at
 * most one warning, through the widgets log category; an invalid entry reads quietly as missing.
 * stored and recall test widget kinds in the same order: spin box, slider, double spin box, combo
 * box, line edit, then button.
 */
#include "widgets/FieldValues.h"

#include "widgets/WidgetsLog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <cmath>

namespace FieldValues {

namespace {

// A bool or a text is not a number here.
bool isNumberType(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

EntryReader::EntryReader(const QVariant &entry, const QString &name, const QString &noun)
    : m_entry(entry)
    , m_name(name)
    , m_noun(noun)
{}

std::optional<double> EntryReader::number() const
{
    if (!m_entry.isValid())
        return std::nullopt;
    if (isNumberType(m_entry)) {
        const double value = m_entry.toDouble();
        // NaN or infinity falls through to the rejection.
        if (std::isfinite(value))
            return value;
    }
    reject("a finite number");
    return std::nullopt;
}

double EntryReader::numberInRange(double min, double max, double scale) const
{
    const std::optional<double> value = number();
    // Missing reads as 0 clamped into the range: for 1 to 127 it gives 1.
    if (!value)
        return qBound(min, 0.0, max);
    // scale turns the stored value into widget units and the warning divides the bounds back.
    // Example: a slider of 0 to 200 with scale 100, entry 2.5 gives 250, clamped to 200, and the
    // warning reads outside 0 to 2.
    const double scaled = *value * scale;
    if (scaled < min || scaled > max) {
        report(QStringLiteral("WARNING: the %1 \"%2\" holds %3, outside %4 to %5; the window "
                              "shows the nearest end")
                   .arg(m_noun, m_name)
                   .arg(*value)
                   .arg(min / scale)
                   .arg(max / scale));
    }
    return qBound(min, scaled, max);
}

int EntryReader::integerInRange(int min, int max, double scale) const
{
    // Rounded after clamping; the integer bounds keep the result in range.
    return int(std::lround(numberInRange(min, max, scale)));
}

bool EntryReader::truth() const
{
    if (!m_entry.isValid())
        return false;
    if (m_entry.typeId() == QMetaType::Bool)
        return m_entry.toBool();
    // Any finite nonzero number is true, 0 is false.
    if (isNumberType(m_entry) && std::isfinite(m_entry.toDouble()))
        return m_entry.toDouble() != 0;
    reject("a truth value");
    return false;
}

std::optional<QString> EntryReader::text() const
{
    if (!m_entry.isValid())
        return std::nullopt;
    if (m_entry.typeId() == QMetaType::QString)
        return m_entry.toString();
    reject("a text");
    return std::nullopt;
}

void EntryReader::report(const QString &line) const
{
    // Once one warning is out, later ones from the same reader are dropped, so one entry recalled
    // into several widgets warns once.
    if (m_reported)
        return;
    m_reported = true;
    qCDebug(lcWidgets).noquote() << line;
}

void EntryReader::reject(const char *wanted) const
{
    report(
        QStringLiteral("WARNING: the %1 \"%2\" is not %3 (%4); the window shows it as missing")
            .arg(m_noun, m_name, QLatin1String(wanted), QLatin1String(m_entry.metaType().name())));
}

QVariant stored(const QWidget *widget, double scale)
{
    if (auto *box = qobject_cast<const QSpinBox *>(widget))
        return scale == 1.0 ? QVariant(box->value()) : QVariant(box->value() * scale);
    if (auto *slider = qobject_cast<const QSlider *>(widget))
        return scale == 1.0 ? QVariant(slider->value()) : QVariant(slider->value() * scale);
    if (auto *box = qobject_cast<const QDoubleSpinBox *>(widget))
        return box->value() * scale;
    // A combo box stores its text, not its index.
    if (auto *box = qobject_cast<const QComboBox *>(widget))
        return box->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isChecked();
    return QVariant();
}

void recall(QWidget *widget, const EntryReader &entry, double scale)
{
    // The reader gets units per stored value: scale 0.01 gives 100, so an entry of 0.29 becomes
    // 28.999... and rounds to 29.
    const double unitsPerValue = 1.0 / scale;
    if (auto *box = qobject_cast<QSpinBox *>(widget)) {
        box->setValue(entry.integerInRange(box->minimum(), box->maximum(), unitsPerValue));
    } else if (auto *slider = qobject_cast<QSlider *>(widget)) {
        // Rounded: a gain of 0.29 is 28.999... hundredths as a real, and
        // truncating it would move the slider down one step per restart.
        slider->setValue(entry.integerInRange(slider->minimum(), slider->maximum(), unitsPerValue));
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget)) {
        box->setValue(entry.numberInRange(box->minimum(), box->maximum(), unitsPerValue));
    } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
        const std::optional<QString> text = entry.text();
        // findText gives -1 when no item matches, leaving no current item.
        box->setCurrentIndex(text ? box->findText(*text, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                  : -1);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(entry.text().value_or(QString()));
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QButtonGroup *group = button->group();
        const bool exclusive = group && group->exclusive();
        // With exclusivity off, a false is not refused and a true does not uncheck a sibling.
        if (exclusive)
            group->setExclusive(false);
        button->setChecked(entry.truth());
        if (exclusive)
            group->setExclusive(true);
    }
}

} // namespace FieldValues
