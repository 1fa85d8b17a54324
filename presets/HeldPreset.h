#pragma once

#include "core/JsonReader.h"
#include "presets/PresetTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

// A preset that is saved and not edited, held as the text the writer writes
// for it (compressed where that pays) rather than as its entries, which take
// about three times the text in memory. The entries are made from the text
// when the preset is used (expanded()); a library stores the preset in a
// QVariant, whose toMap() expands it too.
//
// Immutable: copies share one text, which may be read from several threads
// at once (a copy handed to another thread keeps it alive there).
class HeldPreset
{
public:
    HeldPreset() = default;

    // The preset whose text in a library file is text, when that text is an
    // object laid out exactly as the writer lays out what it reads as
    // (JsonWriter::isWriterText); nothing otherwise. Safe on any thread.
    static std::optional<HeldPreset> fromText(QByteArrayView text);

    bool isNull() const { return !m_data; }
    // The writer's text of the preset and its length. Expanding the text
    // (here, in copyText and expanded) throws std::bad_alloc when memory
    // runs out, rather than give a text cut short.
    QByteArray text() const;
    qsizetype textSize() const;
    // Writes the text to out, which has room for textSize() bytes.
    void copyText(char *out) const;
    // Its "preset_name" entry as text, as the preset menu shows it.
    QString name() const;
    // The entries, as the reader reads them from the text (with reader, one
    // kept for expanding one preset after another on its thread).
    PresetMap expanded() const;
    PresetMap expanded(JsonTextReader &reader) const;
    // What the preset takes in memory, about.
    qsizetype heldBytes() const;

    // Whether both are copies of one text.
    bool sharesTextWith(const HeldPreset &other) const { return m_data == other.m_data; }
    friend bool operator==(const HeldPreset &a, const HeldPreset &b);

private:
    struct Data
    {
        // The text, compressed (qCompress) when compressed is true.
        QByteArray bytes;
        qsizetype textSize = 0;
        bool compressed = false;
        QString name;
    };
    std::shared_ptr<const Data> m_data;
};

Q_DECLARE_METATYPE(HeldPreset)

// The last few held presets expanded, so that a preset used several times in
// a row (recalled, then its dirty state checked, copied, ...) is expanded
// once. Belongs to one thread.
class ExpandedPresets
{
public:
    PresetMap expand(const HeldPreset &held);
    void clear() { m_kept.clear(); }

    static constexpr qsizetype kKept = 4;

private:
    struct Kept
    {
        HeldPreset held;
        PresetMap entries;
    };
    // Most recent first.
    QList<Kept> m_kept;
    JsonTextReader m_reader;
};
