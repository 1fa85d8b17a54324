#include "widgets/FieldBinder.h"

#include <cstring>

namespace WidgetWiring {

namespace {

bool isInternal(const QObject *object)
{
    return object->objectName().startsWith(QLatin1String("qt_"));
}

// Spin boxes and combo boxes are fields of their own; whatever they hold
// inside is theirs.
bool ownsItsChildren(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QComboBox *>(widget);
}

void collect(QWidget *parent, QList<QWidget *> &found)
{
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || isInternal(widget))
            continue;
        found.append(widget);
        if (!ownsItsChildren(widget))
            collect(widget, found);
    }
}

} // namespace

QList<QWidget *> walk(QWidget *root)
{
    QList<QWidget *> found;
    if (root)
        collect(root, found);
    return found;
}

Change changeOf(const QWidget *widget)
{
    static const std::pair<const char *, Change> classes[] = {
        {"QSpinBox", Change::SpinValue},   {"QDoubleSpinBox", Change::DoubleValue},
        {"QCheckBox", Change::Clicked},    {"QComboBox", Change::CurrentIndex},
        {"QLineEdit", Change::TextEdited}, {"QRadioButton", Change::Toggled},
    };
    const char *name = widget->metaObject()->className();
    for (const auto &[className, change] : classes) {
        if (std::strcmp(name, className) == 0)
            return change;
    }
    return Change::None;
}

} // namespace WidgetWiring
