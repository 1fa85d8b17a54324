#include "widgets/FieldValues.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>


namespace FieldValues {

QVariant stored(const QWidget *widget, double scale)
{
    if (auto *box = qobject_cast<const QSpinBox *>(widget))
        return scale == 1.0 ? QVariant(box->value()) : QVariant(box->value() * scale);
    if (auto *slider = qobject_cast<const QSlider *>(widget))
        return scale == 1.0 ? QVariant(slider->value()) : QVariant(slider->value() * scale);
    if (auto *box = qobject_cast<const QDoubleSpinBox *>(widget))
        return box->value() * scale;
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
        box->setCurrentIndex(text ? box->findText(*text, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                  : -1);
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(entry.text().value_or(QString()));
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QButtonGroup *group = button->group();
        const bool exclusive = group && group->exclusive();
        if (exclusive)
            group->setExclusive(false);
        button->setChecked(entry.truth());
        if (exclusive)
            group->setExclusive(true);
    }
}

} // namespace FieldValues
