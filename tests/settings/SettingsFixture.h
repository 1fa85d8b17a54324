#pragma once

// Shared by the settings tests: a bundle Contents folder of the test's own
// with an empty presets folder, the settings file's path in it, a manual
// clock, and the settings document, engine and window built on them.

#include "core/EngineServices.h"
#include "core/JsonWriter.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "settings/MidiInputLines.h"
#include "settings/PedalCalibration.h"
#include "settings/Settings.h"
#include "settings/SettingsDocument.h"
#include "settings/SettingsEngine.h"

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

// The bundle with the settings document, engine and window built on it.
struct SettingsFixture : SettingsBundle
{
    std::unique_ptr<SettingsDocument> document;
    std::unique_ptr<SettingsEngine> engine;
    std::unique_ptr<Settings> settings;

    // The window goes before the bundle's folder is let go.
    ~SettingsFixture() { end(); }

    // The document and the engine, with no window.
    SettingsEngine &build()
    {
        end();
        document = std::make_unique<SettingsDocument>(services);
        engine = std::make_unique<SettingsEngine>(*document, services);
        return *engine;
    }
    // Builds the document, the engine and the window and runs the main
    // window's start-up calls.
    Settings &start(const QString &mode = QStringLiteral("hosted"))
    {
        build();
        settings = std::make_unique<Settings>(*engine);
        document->slotReadSettings();
        settings->slotConnectElements();
        document->slotRecallSettings();
        document->slotSetMode(mode);
        return *settings;
    }
    // The program ends: the window goes, then the engine, then the document.
    void end()
    {
        settings.reset();
        engine.reset();
        document.reset();
    }

    MidiInputLines &lines() { return engine->inputLines(); }
    PedalCalibration &calibration() { return engine->calibration(); }

    Ui_settingsForm &form() { return settings->form(); }
    QVariantMap global() const
    {
        return document->document().value(QStringLiteral("Global")).toMap();
    }
};
