#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

// Connecting an editor's widgets to its store slot by walking the form
// rather than by a list, for every editor whose fields are its widgets
// (key and nav modline rows, and whichever editor wants the same).
//
// The walk visits the form's own widgets only: Qt's internal children (the
// line edit inside a spin box, the views inside a combo box, anything named
// "qt_...") are not the user's fields, and a store slot connected to them
// would hear every keystroke twice.
namespace WidgetWiring {

// Every descendant widget of root, depth first, in child order, without
// Qt's internal children.
QList<QWidget *> walk(QWidget *root);

// The change signal the walk connects, by the widget's exact class name.
enum class Change {
    None,
    SpinValue,    // QSpinBox::valueChanged(int)
    DoubleValue,  // QDoubleSpinBox::valueChanged(double)
    Clicked,      // QCheckBox::clicked(): the user's clicks only
    CurrentIndex, // QComboBox::currentIndexChanged(int)
    TextEdited,   // QLineEdit::textEdited(): the user's typing only
    Toggled,      // QRadioButton::toggled(bool), also when a group unchecks it
};
Change changeOf(const QWidget *widget);

// Connects the widget's change signal to the receiver's slot once: a second
// call adds nothing. Returns false for a widget with no change signal.
template <typename Receiver, typename Slot>
bool connectChange(QWidget *widget, Receiver *receiver, Slot slot)
{
    constexpr auto unique = Qt::UniqueConnection;
    switch (changeOf(widget)) {
    case Change::SpinValue:
        QObject::connect(static_cast<QSpinBox *>(widget), &QSpinBox::valueChanged, receiver, slot,
                         unique);
        return true;
    case Change::DoubleValue:
        QObject::connect(static_cast<QDoubleSpinBox *>(widget), &QDoubleSpinBox::valueChanged,
                         receiver, slot, unique);
        return true;
    case Change::Clicked:
        QObject::connect(static_cast<QCheckBox *>(widget), &QCheckBox::clicked, receiver, slot,
                         unique);
        return true;
    case Change::CurrentIndex:
        QObject::connect(static_cast<QComboBox *>(widget), &QComboBox::currentIndexChanged,
                         receiver, slot, unique);
        return true;
    case Change::TextEdited:
        QObject::connect(static_cast<QLineEdit *>(widget), &QLineEdit::textEdited, receiver, slot,
                         unique);
        return true;
    case Change::Toggled:
        QObject::connect(static_cast<QRadioButton *>(widget), &QRadioButton::toggled, receiver,
                         slot, unique);
        return true;
    case Change::None:
        return false;
    }
    return false;
}

// Undoes connectChange; nothing happens when there is no such connection.
template <typename Receiver, typename Slot>
void disconnectChange(QWidget *widget, Receiver *receiver, Slot slot)
{
    switch (changeOf(widget)) {
    case Change::SpinValue:
        QObject::disconnect(static_cast<QSpinBox *>(widget), &QSpinBox::valueChanged, receiver,
                            slot);
        return;
    case Change::DoubleValue:
        QObject::disconnect(static_cast<QDoubleSpinBox *>(widget), &QDoubleSpinBox::valueChanged,
                            receiver, slot);
        return;
    case Change::Clicked:
        QObject::disconnect(static_cast<QCheckBox *>(widget), &QCheckBox::clicked, receiver, slot);
        return;
    case Change::CurrentIndex:
        QObject::disconnect(static_cast<QComboBox *>(widget), &QComboBox::currentIndexChanged,
                            receiver, slot);
        return;
    case Change::TextEdited:
        QObject::disconnect(static_cast<QLineEdit *>(widget), &QLineEdit::textEdited, receiver,
                            slot);
        return;
    case Change::Toggled:
        QObject::disconnect(static_cast<QRadioButton *>(widget), &QRadioButton::toggled, receiver,
                            slot);
        return;
    case Change::None:
        return;
    }
}

} // namespace WidgetWiring
