#include "widgets/FieldValues.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

namespace WidgetValues {

QVariant stored(const QWidget *widget)
{
    if (auto *box = qobject_cast<const QSpinBox *>(widget))
        return box->value();
    if (auto *box = qobject_cast<const QDoubleSpinBox *>(widget))
        return box->value();
    if (auto *box = qobject_cast<const QComboBox *>(widget))
        return box->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isChecked();
    return QVariant();
}

void recall(QWidget *widget, const QVariant &value)
{
    if (auto *box = qobject_cast<QSpinBox *>(widget)) {
        box->setValue(value.toInt());
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget)) {
        box->setValue(value.toDouble());
    } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
        box->setCurrentIndex(
            box->findText(value.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setText(value.toString());
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QButtonGroup *group = button->group();
        const bool exclusive = group && group->exclusive();
        if (exclusive)
            group->setExclusive(false);
        button->setChecked(value.toBool());
        if (exclusive)
            group->setExclusive(true);
    }
}

} // namespace WidgetValues
