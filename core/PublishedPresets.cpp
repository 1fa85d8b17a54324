#include "core/PublishedPresets.h"

PublishedPresets::PublishedPresets(QStringList names, Presets presets)
    : m_names(std::move(names))
    , m_presets(std::make_shared<const Presets>(std::move(presets)))
{}

PublishedPresets PublishedPresets::withPreset(int number,
                                              std::shared_ptr<const PresetSnapshot> preset) const
{
    if (number < 0 || number >= count())
        return *this;
    // The other presets are shared, not copied: a replaced list costs one
    // pointer per preset.
    Presets presets = *m_presets;
    presets[size_t(number)] = std::move(preset);
    PublishedPresets published;
    published.m_names = m_names;
    published.m_presets = std::make_shared<const Presets>(std::move(presets));
    return published;
}

int PublishedPresets::indexOf(const QString &name) const
{
    const int index = int(m_names.indexOf(name));
    return index < count() ? index : -1;
}

QVariantMap PublishedPresets::entries(int number) const
{
    if (number < 0 || number >= count() || !(*m_presets)[size_t(number)])
        return QVariantMap();
    return (*m_presets)[size_t(number)]->entries();
}
