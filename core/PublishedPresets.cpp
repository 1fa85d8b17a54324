#include "core/PublishedPresets.h"

#include "core/ThreadSanitizer.h"

PublishedPresets::PublishedPresets(QStringList names, Presets presets)
    : m_names(std::move(names))
    , m_presets(std::make_shared<const Presets>(std::move(presets)))
{
    ThreadSanitizer::released(this);
}

PublishedPresets::PublishedPresets(const PublishedPresets &other)
{
    ThreadSanitizer::acquired(&other);
    m_names = other.m_names;
    m_presets = other.m_presets;
    ThreadSanitizer::released(this);
}

PublishedPresets &PublishedPresets::operator=(const PublishedPresets &other)
{
    ThreadSanitizer::acquired(&other);
    ThreadSanitizer::acquired(this);
    m_names = other.m_names;
    m_presets = other.m_presets;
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
    return m_presets ? qsizetype(m_presets->size()) : 0;
}

PublishedPresets PublishedPresets::withPreset(int number,
                                              std::shared_ptr<const PresetSnapshot> preset) const
{
    if (number < 0 || number >= count())
        return *this;
    // The other presets are shared, not copied: a replaced list costs one
    // pointer per preset.
    ThreadSanitizer::acquired(this);
    Presets presets = *m_presets;
    presets[size_t(number)] = std::move(preset);
    return PublishedPresets(m_names, std::move(presets));
}

int PublishedPresets::indexOf(const QString &name) const
{
    ThreadSanitizer::acquired(this);
    const int index = int(m_names.indexOf(name));
    return index < count() ? index : -1;
}

QVariantMap PublishedPresets::entries(int number) const
{
    ThreadSanitizer::acquired(this);
    if (number < 0 || number >= count() || !(*m_presets)[size_t(number)])
        return QVariantMap();
    return (*m_presets)[size_t(number)]->entries();
}
