#pragma once

// A user's full library for the benchmarks that read or start with one: the
// hosted factory preset with its values varied per preset. Header-only, for
// the benchmarks that link the presets library.

#include "core/JsonWriter.h"
#include "presets/FactoryPreset.h"

#include <QSaveFile>
#include <QString>
#include <QVariantMap>

#include <functional>

inline QVariantMap variedPreset(int n)
{
    static const auto factory = FactoryPreset::entries(FactoryPreset::Mode::Hosted);
    static const char *const sources[] = {"None",   "Pressure Live", "X Live",
                                          "Y Live", "Foot On",       "Long Trig"};
    QVariantMap preset;
    int index = 0;
    for (const auto &[name, value] : factory) {
        ++index;
        QVariant varied = value;
        switch (value.metaType().id()) {
        case QMetaType::Int:
            varied = (value.toInt() + n + index) % 128;
            break;
        case QMetaType::Double:
            varied = 0.25 + (n + index) % 400 * 0.01;
            break;
        default:
            if (name.endsWith(QLatin1String("_source")))
                varied = QString::fromLatin1(sources[(n + index) % 6]);
        }
        preset.insert(name, varied);
    }
    preset.insert(QStringLiteral("preset_name"), QStringLiteral("Preset number %1").arg(n));
    return preset;
}

// Writes count varied presets to path under the names nameOf gives, one
// preset at a time in the layout the writer gives a whole library, so that
// the writing program's heap stays as fresh as a starting program's.
inline bool writeVariedLibrary(const QString &path,
                               int count,
                               const std::function<QString(int)> &nameOf)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const JsonWriter writer;
    file.write("{ ");
    for (int n = 0; n < count; ++n) {
        if (n > 0)
            file.write(", ");
        file.write(writer.serialize(nameOf(n)));
        file.write(" : ");
        file.write(writer.serialize(variedPreset(n)));
    }
    file.write(" }");
    return file.commit();
}
