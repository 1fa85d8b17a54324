/*
 * Stores the published presets as a shared list of shared chunks, so copies and withPreset share
 * every part they do not change. Each constructor and the assignment end by releasing the object
 * to the thread sanitizer once its fields are set. Every reader, the destructor and the assignment
 * acquire it first, which orders the copy Qt makes on one thread before the reads on another.
 */
#include "core/PublishedPresets.h"

#include "core/ThreadSanitizer.h"

PublishedPresets::PublishedPresets(QStringList names, Presets presets)
    : m_names(std::move(names))
    , m_count(qsizetype(presets.size()))
{
    Chunks chunks;
    // Ceiling division: 70 presets make (70 + 31) / 32 = 3 chunks, holding 32, 32 and 6 presets.
    chunks.reserve(size_t((m_count + kChunk - 1) / kChunk));
    for (qsizetype first = 0; first < m_count; first += kChunk) {
        const auto begin = presets.begin() + first;
        const auto end = presets.begin() + std::min(first + kChunk, m_count);
        // The pointers are moved out of presets, a by-value parameter, so no reference counts
        // change.
        chunks.push_back(std::make_shared<const Chunk>(std::make_move_iterator(begin),
                                                       std::make_move_iterator(end)));
    }
    m_chunks = std::make_shared<const Chunks>(std::move(chunks));
    ThreadSanitizer::released(this);
}

PublishedPresets::PublishedPresets(QStringList names,
                                   std::shared_ptr<const Chunks> chunks,
                                   qsizetype count)
    : m_names(std::move(names))
    , m_chunks(std::move(chunks))
    , m_count(count)
{
    ThreadSanitizer::released(this);
}

PublishedPresets::PublishedPresets(const PublishedPresets &other)
{
    ThreadSanitizer::acquired(&other);
    m_names = other.m_names;
    m_chunks = other.m_chunks;
    m_count = other.m_count;
    ThreadSanitizer::released(this);
}

PublishedPresets &PublishedPresets::operator=(const PublishedPresets &other)
{
    ThreadSanitizer::acquired(&other);
    ThreadSanitizer::acquired(this);
    m_names = other.m_names;
    m_chunks = other.m_chunks;
    m_count = other.m_count;
    ThreadSanitizer::released(this);
    return *this;
}

PublishedPresets::~PublishedPresets()
{
    ThreadSanitizer::acquired(this);
}

const QStringList &PublishedPresets::names() const
{
    ThreadSanitizer::acquired(this);
    return m_names;
}

qsizetype PublishedPresets::count() const
{
    ThreadSanitizer::acquired(this);
    return m_count;
}

// Checks neither the range nor the sanitizer; callers check number against m_count first, which
// also keeps a default-constructed list's null m_chunks from being read.
const std::shared_ptr<const PresetSnapshot> &PublishedPresets::at(qsizetype number) const
{
    return (*(*m_chunks)[size_t(number / kChunk)])[size_t(number % kChunk)];
}

PublishedPresets PublishedPresets::withPreset(int number,
                                              std::shared_ptr<const PresetSnapshot> preset) const
{
    ThreadSanitizer::acquired(this);
    if (number < 0 || number >= m_count)
        return *this;
    // Only the chunk list and the one chunk holding number are copied; e.g. number 40 is slot 40 %
    // 32 = 8 of chunk 1.
    Chunks chunks = *m_chunks;
    Chunk chunk = *chunks[size_t(number / kChunk)];
    chunk[size_t(number % kChunk)] = std::move(preset);
    chunks[size_t(number / kChunk)] = std::make_shared<const Chunk>(std::move(chunk));
    return PublishedPresets(m_names, std::make_shared<const Chunks>(std::move(chunks)), m_count);
}

int PublishedPresets::indexOf(const QString &name) const
{
    ThreadSanitizer::acquired(this);
    const int index = int(m_names.indexOf(name));
    // Names past m_count have no preset, so a match there reports -1 as well.
    return index < m_count ? index : -1;
}

std::shared_ptr<const PresetSnapshot> PublishedPresets::preset(int number) const
{
    ThreadSanitizer::acquired(this);
    if (number < 0 || number >= m_count)
        return nullptr;
    return at(number);
}

QVariantMap PublishedPresets::entries(int number) const
{
    ThreadSanitizer::acquired(this);
    // A published slot may hold a null snapshot, which also gives an empty map.
    if (number < 0 || number >= m_count || !at(number))
        return QVariantMap();
    return at(number)->entries();
}
