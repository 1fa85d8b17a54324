#pragma once

#include "hosted/KeyCounter.h"
#include "widgets/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The header fields a key window and the nav window share, and what their
// editor does with them: the name (in the box on the main form and in the
// window, each mirroring the other), the display prefix, the display mode
// and, in hosted mode, the counter minimum, maximum and wrap. It names the
// preset entry each field stores, connects and disconnects the fields'
// change signals, and recalls a preset into them.
//
// Key and nav pad share it; the entry prefix is theirs ("3_key_", "nav_").
// The nav pad's mode radios are its own and not handled here.
class EditorHeader
{
public:
    struct Widgets
    {
        QLineEdit *boxName = nullptr;
        QLineEdit *windowName = nullptr;
        QLineEdit *prefix = nullptr;
        QComboBox *displayMode = nullptr;
        QSpinBox *counterMin = nullptr;
        QSpinBox *counterMax = nullptr;
        QCheckBox *counterWrap = nullptr;
    };

    // Both name fields and the prefix take printable ASCII only.
    EditorHeader(const Widgets &widgets, const QString &entryPrefix);

    const Widgets &widgets() const { return m_widgets; }
    // entryPrefix + field: "3_key_name", "nav_counter_wrap".
    QString entryName(const QString &field) const { return m_entryPrefix + field; }

    // "name", "prefix", "displaymode", "counter_min", "counter_max" or
    // "counter_wrap" for a header field, the empty text for anything else.
    QString fieldOf(const QObject *sender) const;
    // The value a field stores: text, the display mode's current text, an
    // integer or a truth value. Invalid for anything else.
    QVariant valueOf(const QObject *sender) const;

    // Connects every field's change signal to the slot, each at most once:
    // the box name's textEdited; the counter fields' valueChanged and
    // clicked only when hosted; the prefix's and window name's textChanged
    // and the display mode's currentIndexChanged. The first call also makes
    // the name mirrors, which stay for the fields' life.
    template <typename Receiver, typename Slot>
    void connectEdits(Receiver *receiver, Slot slot, bool hosted)
    {
        m_fields.connectEdits(receiver, slot, hosted);
        if (!m_mirrorsMade) {
            m_mirrorsMade = true;
            const Widgets &w = m_widgets;
            constexpr auto unique = Qt::UniqueConnection;
            QObject::connect(w.boxName, &QLineEdit::textEdited, w.windowName, &QLineEdit::setText,
                             unique);
            QObject::connect(w.windowName, &QLineEdit::textEdited, w.boxName, &QLineEdit::setText,
                             unique);
        }
    }

    // Undoes connectEdits but the mirrors, the counter fields whatever the
    // mode, so a mode switch between a connect and a disconnect leaves no
    // connection behind.
    template <typename Receiver, typename Slot> void disconnectEdits(Receiver *receiver, Slot slot)
    {
        m_fields.disconnectEdits(receiver, slot);
    }

    // Sets the fields from the preset's entries, in this order: box name;
    // counter minimum, maximum and wrap (only when hosted; the boxes bound
    // the values to their ranges, a stored 0 or 1 reads as a truth value);
    // prefix; window name; the display mode item whose text matches
    // exactly (none when none does). Missing entries read as empty, 0 or
    // false, and so do entries of the wrong type or numbers that are not
    // finite, with a "WARNING: " line (FieldValues). Stores nothing if the
    // caller has disconnected first.
    void recall(const QVariantMap &preset, bool hosted) const;
    // Shows what the engine holds after its recall (ModlineOwnerEngine's
    // display settings and, with counter, the counter limits), in the
    // recall's order. Stores nothing if the caller has disconnected first.
    struct Shown
    {
        QString name;
        QString prefix;
        QString displayMode;
        std::optional<KeyCounterLimits> counter;
    };
    void show(const Shown &shown) const;

    // The counter fields serve hosted mode only.
    void setCounterEnabled(bool hosted) const;

private:
    Widgets m_widgets;
    QString m_entryPrefix;
    // In recall order.
    FieldBinder m_fields{EntryReader::presetEntryNoun()};
    bool m_mirrorsMade = false;
};
