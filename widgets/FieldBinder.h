#pragma once

#include "widgets/FieldValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVariantMap>
#include <QWidget>

// One form's fields and what a form does with them: finds them (by walking
// the form through a policy table, or as listed), connects and disconnects
// their edits, reads the value an edit stores and recalls entries into
// them, by the one rule of FieldValues. Every form binds its fields here:
// the settings window, the key and nav headers and the modline rows.
//
// The walk visits the form's own widgets only: Qt's internal children (the
// line edit inside a spin box, the views inside a combo box, anything named
// "qt_...") are not the user's fields, and a slot connected to them would
// hear every keystroke twice.
class FieldBinder
{
public:
    // The change signal an edit arrives on.
    enum class Change {
        None,
        SpinValue,    // QSpinBox::valueChanged(int)
        DoubleValue,  // QDoubleSpinBox::valueChanged(double)
        SliderValue,  // QSlider::valueChanged(int)
        Clicked,      // QCheckBox::clicked(): the user's clicks only
        CurrentIndex, // QComboBox::currentIndexChanged(int)
        TextEdited,   // QLineEdit::textEdited(): the user's typing only
        TextChanged,  // QLineEdit::textChanged(): typing and the program's texts
        Toggled,      // QRadioButton::toggled(bool), also when a group unchecks it
    };

    struct Field
    {
        QWidget *widget = nullptr;
        // The entry's field name ("channel", "global_gain").
        QString name;
        Change change = Change::None;
        // The stored value per unit of the widget (the gain slider's 0.01).
        double scale = 1.0;
        // A value display is recalled but its changes are not edits.
        bool connected = true;
        // An edit that reaches the slot but stores nothing.
        bool stored = true;
        bool recalled = true;
        // Connected only in hosted mode.
        bool hostedOnly = false;
    };

    // One row of a policy table: a walked widget of the kind (None: any
    // kind) whose object name is name (or contains it, or any name when
    // name is empty) is the field the row describes. The first matching
    // row decides; a widget no row matches, or that has no change signal,
    // is no field.
    struct Rule
    {
        enum class Match { Exact, Contains };
        Change kind = Change::None;
        const char *name = "";
        Match match = Match::Exact;
        bool isField = true;
        // The entry's field name; empty: the object name.
        const char *field = "";
        double scale = 1.0;
        bool connected = true;
        bool stored = true;
        bool recalled = true;
        bool hostedOnly = false;
    };

    // noun: what the form calls its entries in its warnings ("setting").
    explicit FieldBinder(const QString &noun);

    // Every descendant widget of root, depth first, in child order, without
    // Qt's internal children.
    static QList<QWidget *> walk(QWidget *root);
    // The change signal of a widget's kind, by its exact class name.
    static Change changeOf(const QWidget *widget);

    // Walks root and adds, in walk order, every widget the table makes a
    // field. The binder keeps the table for bindLate, so its names and
    // fields are texts that live as long (string literals).
    void bindForm(QWidget *root, const QList<Rule> &table);
    // Adds a widget set up after its form was walked as the field the
    // table of the last bindForm makes it, by the row that walk would have
    // applied; false when the table makes it no field, it is one already or
    // no form was walked.
    bool bindLate(QWidget *widget);
    void bind(const Field &field);

    const QList<Field> &fields() const { return m_fields; }
    // The field of a widget, or nullptr for any other object.
    const Field *fieldOf(const QObject *widget) const;
    // The value an edit of the field stores.
    QVariant valueOf(const Field &field) const;
    // The field name of a widget, or the empty text for any other object.
    QString nameOf(const QObject *widget) const;
    // The value an edit of a widget stores; invalid for any other object.
    QVariant valueOf(const QObject *widget) const;
    // Recalls the entry named entryName into the field's widget.
    void recall(const Field &field, const QVariant &entry, const QString &entryName) const;
    // A reader of the entry named entryName, for recalling one entry into
    // several widgets (FieldValues::recall) with one warning at most.
    FieldValues::EntryReader reader(const QVariant &entry, const QString &entryName) const
    {
        return {entry, entryName, m_noun};
    }
    // Recalls every recalled field, in order, from preset's entry named
    // prefix + field name; the hosted-only ones only when hosted.
    void recallAll(const QVariantMap &preset,
                   const QString &prefix = QString(),
                   bool hosted = true) const;

    // Connects every connected field's change signal to the slot, once
    // however often it is called; the hosted-only ones only when hosted.
    template <typename Receiver, typename Slot>
    void connectEdits(Receiver *receiver, Slot slot, bool hosted = true) const
    {
        for (const Field &field : m_fields) {
            if (field.connected && (hosted || !field.hostedOnly))
                connectChange(field, receiver, slot);
        }
    }
    // Undoes connectEdits for every field, whatever the mode, so a mode
    // switch between a connect and a disconnect leaves nothing behind.
    template <typename Receiver, typename Slot>
    void disconnectEdits(Receiver *receiver, Slot slot) const
    {
        for (const Field &field : m_fields)
            disconnectChange(field, receiver, slot);
    }

private:
    template <typename Receiver, typename Slot>
    static void connectChange(const Field &field, Receiver *receiver, Slot slot)
    {
        withChangeSignal(field, [&](auto *sender, auto signal) {
            QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection);
        });
    }

    template <typename Receiver, typename Slot>
    static void disconnectChange(const Field &field, Receiver *receiver, Slot slot)
    {
        withChangeSignal(field, [&](auto *sender, auto signal) {
            QObject::disconnect(sender, signal, receiver, slot);
        });
    }

    // Calls use(sender, signal) with the field's widget and change signal;
    // nothing for a field without one.
    template <typename Use> static void withChangeSignal(const Field &field, Use &&use)
    {
        QWidget *w = field.widget;
        switch (field.change) {
        case Change::SpinValue:
            use(static_cast<QSpinBox *>(w), &QSpinBox::valueChanged);
            return;
        case Change::DoubleValue:
            use(static_cast<QDoubleSpinBox *>(w), &QDoubleSpinBox::valueChanged);
            return;
        case Change::SliderValue:
            use(static_cast<QSlider *>(w), &QSlider::valueChanged);
            return;
        case Change::Clicked:
            use(static_cast<QAbstractButton *>(w), &QAbstractButton::clicked);
            return;
        case Change::CurrentIndex:
            use(static_cast<QComboBox *>(w), &QComboBox::currentIndexChanged);
            return;
        case Change::TextEdited:
            use(static_cast<QLineEdit *>(w), &QLineEdit::textEdited);
            return;
        case Change::TextChanged:
            use(static_cast<QLineEdit *>(w), &QLineEdit::textChanged);
            return;
        case Change::Toggled:
            use(static_cast<QAbstractButton *>(w), &QAbstractButton::toggled);
            return;
        case Change::None:
            return;
        }
    }

    // The row of the table that decides for a widget of the kind and name:
    // the first that matches, or nullptr.
    const Rule *ruleFor(Change change, const QString &name) const;
    // Binds the widget as its row says; false when no row makes it a field.
    bool bindByTable(QWidget *widget);

    QString m_noun;
    QList<Field> m_fields;
    QHash<const QObject *, qsizetype> m_index;
    // The table of the last bindForm. A row's fields are found by name:
    // rows of exact names are looked up rather than compared one by one (a
    // modline row's table has forty).
    QList<Rule> m_table;
    QHash<QString, QList<qsizetype>> m_exactRows;
    QList<qsizetype> m_otherRows;
};
