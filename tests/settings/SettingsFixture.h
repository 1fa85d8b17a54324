#pragma once

// Shared by the settings tests: a bundle Contents folder of the test's own
// with an empty presets folder, the settings file's path in it, a manual
// clock, and the settings document and window built on them.

#include "core/EngineServices.h"
#include "core/JsonWriter.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The settings file's bundle and the clock, with no widget: what the
// document's own tests need.
struct SettingsBundle
{
    QTemporaryDir contents;
    ManualTimerService time;
    EngineServices services = EngineServices::singleThreaded(time);

    SettingsBundle()
    {
        QDir(contents.path()).mkpath(QStringLiteral("Resources/presets"));
        ResourcePaths::setContentsDirOverride(contents.path());
    }
    ~SettingsBundle() { ResourcePaths::setContentsDirOverride(QString()); }

    QString path() const
    {
        return contents.filePath(QStringLiteral("Resources/presets/settings.json"));
    }

    void writeFile(const QByteArray &bytes) const
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeDocument(const QVariantMap &document) const
    {
        writeFile(JsonWriter().serialize(document));
    }
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The bundle with the settings document and window built on it.
struct SettingsFixture : SettingsBundle
{
    std::unique_ptr<SettingsDocument> document;
    std::unique_ptr<Settings> settings;

    // The window goes before the bundle's folder is let go.
    ~SettingsFixture() { end(); }

    // Builds the document and the window and runs the main window's
    // start-up calls.
    Settings &start(const QString &mode = QStringLiteral("hosted"))
    {
        document = std::make_unique<SettingsDocument>(services);
        settings = std::make_unique<Settings>(*document, services);
        document->slotReadSettings();
        settings->slotConnectElements();
        document->slotRecallSettings();
        document->slotSetMode(mode);
        return *settings;
    }
    // The program ends: the window goes, then the document.
    void end()
    {
        settings.reset();
        document.reset();
    }

    Ui_settingsForm &form() { return settings->form(); }
    QVariantMap global() const
    {
        return document->document().value(QStringLiteral("Global")).toMap();
    }
};
