#pragma once

// A preset library on disk with the main window's side of the wiring: the
// preset menu, its refill after presets are added or removed, and the
// selection of the preset the library names.

#include "core/JsonReader.h"
#include "core/JsonWriter.h"
#include "presets/PresetFileChooser.h"
#include "presets/PresetInterface.h"
#include "presets/PresetValues.h"
#include "core/ResourcePaths.h"

#include "LogCapture.h"
#include "MenuItems.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalBlocker>
#include <QStringList>
#include <QTemporaryDir>

class LibraryFixture
{
public:
    explicit LibraryFixture(const QString &mode, const QVariantMap &content = {})
    {
        ResourcePaths::setContentsDirOverride(contents.path());
        QDir().mkpath(contents.path() + QStringLiteral("/Resources/presets"));
        library.slotSetMode(mode);
        library.slotUpdateJSONPath();
        writeFile(library.libraryPath, content);
        library.slotReadJSON();
        // The menu lists the names the library hands it, recalls the preset
        // chosen in it and nothing while it is refilled.
        QObject::connect(&presetMenu, &QComboBox::currentIndexChanged, &library,
                         &PresetInterface::slotRecallPreset);
        QObject::connect(&library, &PresetInterface::signalPopulatePresetMenu, &presetMenu,
                         [this](const QStringList &names) {
                             const QSignalBlocker blocker(presetMenu);
                             presetMenu.clear();
                             presetMenu.addItems(names);
                         });
        QObject::connect(&library, &PresetInterface::signalAddRemovePreset, &library,
                         [this] { library.slotPopulatePresetMenu(); });
        QObject::connect(&library, &PresetInterface::signalPresetMenu, &library,
                         [this](int n) { select(n); });
        library.slotPopulatePresetMenu();
        select(0);
    }
    ~LibraryFixture() { ResourcePaths::setContentsDirOverride(QString()); }

    // The main window's selection: the menu's index, then a recall.
    void select(int n)
    {
        presetMenu.setCurrentIndex(n);
        library.slotRecallPreset(n);
    }

    // Applies another mode the way the main window does; recalls nothing.
    void switchMode(const QString &mode)
    {
        library.slotSetMode(mode);
        library.slotUpdateJSONPath();
        library.slotReadJSON();
        library.slotPopulatePresetMenu();
    }

    QVariantMap file() const { return readFile(library.libraryPath).toMap(); }
    QVariantMap filePreset(int n) const { return file().value(presetString(n)).toMap(); }
    QVariantMap working(int n) const
    {
        return library.workingLibrary.value(presetString(n)).toMap();
    }
    QVariantMap saved(int n) const { return library.savedLibrary.value(presetString(n)).toMap(); }

    QStringList menuItems() const { return itemsOf(&presetMenu); }

    bool isDirty()
    {
        bool dirty = false;
        auto connection = QObject::connect(&library, &PresetInterface::signalPresetDirty,
                                           [&dirty](bool d) { dirty = d; });
        library.slotCheckSaveState();
        QObject::disconnect(connection);
        return dirty;
    }

    static QString presetString(int n)
    {
        return QStringLiteral("Preset_%1").arg(n, 3, 10, QLatin1Char('0'));
    }

    // n small presets "P0".."P<n-1>", each with a number and a text entry.
    static QVariantMap smallLibrary(int n)
    {
        QVariantMap content;
        for (int i = 0; i < n; ++i)
            content.insert(presetString(i), smallPreset(i));
        return content;
    }
    static QVariantMap smallPreset(int i)
    {
        return {{QStringLiteral("preset_name"), QStringLiteral("P%1").arg(i)},
                {QStringLiteral("value"), i},
                {QStringLiteral("text"), QStringLiteral("t%1").arg(i)}};
    }

    static void writeFile(const QString &path, const QVariant &content)
    {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(JsonWriter().serialize(content));
    }
    static void writeText(const QString &path, const QByteArray &text)
    {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(text);
    }
    static QVariant readFile(const QString &path)
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return QVariant();
        return JsonReader().read(in);
    }

    QTemporaryDir contents;
    PresetInterface library;
    QComboBox presetMenu;
};

// The map with the entries of `more` added, replacing those of the same
// names.
inline QVariantMap merged(QVariantMap base, const QVariantMap &more)
{
    base.insert(more);
    return base;
}

// The mode's factory preset under another name.
inline QVariantMap factoryPreset(const QString &mode, const QString &name)
{
    PresetInterface builder;
    if (mode == QLatin1String("hosted"))
        builder.slotConstructDefaultHostedMap();
    else
        builder.slotConstructDefaultStandaloneMap();
    QVariantMap preset = builder.defaultPresetMap;
    preset[QStringLiteral("preset_name")] = name;
    return preset;
}

// A library with every preset as its entries, however it is held: a preset
// read from a file is held as its text.
inline QVariantMap expandedLibrary(const QVariantMap &library)
{
    QVariantMap entries;
    for (auto it = library.cbegin(); it != library.cend(); ++it)
        entries.insert(it.key(), it.value().toMap());
    return entries;
}

// A library of the presets, numbered in list order.
inline QVariantMap libraryOf(const QList<QVariantMap> &presets)
{
    QVariantMap content;
    for (int i = 0; i < presets.size(); ++i)
        content.insert(LibraryFixture::presetString(i), presets.at(i));
    return content;
}

// Answers the export and import dialogs with a given path and records what
// they were asked.
class FakeChooser : public PresetFileChooser
{
public:
    QString answer;
    QStringList asked;

    QString saveFileName(QWidget *,
                         const QString &caption,
                         const QString &startPath,
                         const QString &filter) override
    {
        asked << caption << startPath << filter;
        return answer;
    }
    QString openFileName(QWidget *,
                         const QString &caption,
                         const QString &startDir,
                         const QString &filter) override
    {
        asked << caption << startDir << filter;
        return answer;
    }
};
