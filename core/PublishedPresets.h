#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

// One preset as the library hands it to another thread: immutable, it makes
// its entries on whichever thread asks (a saved preset from its shared text,
// an edited one from a copy of its entries).
class PresetSnapshot
{
public:
    virtual ~PresetSnapshot() = default;
    virtual QVariantMap entries() const = 0;
};

// The library's presets as it last published them, for the engine to recall
// from without asking the library: the preset menu's names (item i names
// preset i) and each preset by number. A plain value: copies share one
// immutable list, so it travels by queued signal and is read on another
// thread while the library goes on changing its own. A queued signal's copy
// is made on the sending thread and read on the receiving one, with the
// hand-off inside Qt, where the thread sanitizer does not look: each copy
// is released as it is made and acquired before it is read or goes.
class PublishedPresets
{
public:
    using Presets = std::vector<std::shared_ptr<const PresetSnapshot>>;

    PublishedPresets() = default;
    PublishedPresets(QStringList names, Presets presets);
    PublishedPresets(const PublishedPresets &other);
    PublishedPresets &operator=(const PublishedPresets &other);
    ~PublishedPresets();

    // The same names and presets with preset number replaced (a number the
    // list does not hold changes nothing).
    PublishedPresets withPreset(int number, std::shared_ptr<const PresetSnapshot> preset) const;

    const QStringList &names() const;
    qsizetype count() const;
    // The number of the first preset the menu names name exactly, or -1
    // (also when the list holds no preset under that number).
    int indexOf(const QString &name) const;
    // The entries of preset number; empty when there is none.
    QVariantMap entries(int number) const;
    // Preset number as published; null when there is none.
    std::shared_ptr<const PresetSnapshot> preset(int number) const;

private:
    // The presets in chunks of kChunk: replacing one copies one chunk and
    // the list of chunks, sharing the other chunks, so an edit published
    // does not cost a pointer per preset of a full library.
    static constexpr qsizetype kChunk = 32;
    using Chunk = std::vector<std::shared_ptr<const PresetSnapshot>>;
    using Chunks = std::vector<std::shared_ptr<const Chunk>>;
    PublishedPresets(QStringList names, std::shared_ptr<const Chunks> chunks, qsizetype count);
    const std::shared_ptr<const PresetSnapshot> &at(qsizetype number) const;

    QStringList m_names;
    std::shared_ptr<const Chunks> m_chunks;
    qsizetype m_count = 0;
};

Q_DECLARE_METATYPE(PublishedPresets)
