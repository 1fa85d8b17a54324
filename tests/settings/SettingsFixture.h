#pragma once

// Shared by the settings tests: a bundle Contents folder of the test's own
// with an empty presets folder, the settings file's path in it, a manual
// clock, and a settings object built on them.

#include "core/EngineServices.h"
#include "core/JsonWriter.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct SettingsFixture
{
    QTemporaryDir contents;
    ManualTimerService time;
    EngineServices services = EngineServices::singleThreaded(time);
    std::unique_ptr<Settings> settings;

    SettingsFixture()
    {
        QDir(contents.path()).mkpath(QStringLiteral("Resources/presets"));
        ResourcePaths::setContentsDirOverride(contents.path());
    }
    ~SettingsFixture()
    {
        settings.reset();
        ResourcePaths::setContentsDirOverride(QString());
    }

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

    // Builds the settings object and runs the main window's start-up calls.
    Settings &start(const QString &mode = QStringLiteral("hosted"))
    {
        settings = std::make_unique<Settings>(services);
        settings->slotReadSettings();
        settings->slotConnectElements();
        settings->slotRecallSettings();
        settings->slotSetMode(mode);
        return *settings;
    }

    Ui_settingsForm &form() { return settings->form(); }
    QVariantMap global() const
    {
        return settings->settingsDocument().value(QStringLiteral("Global")).toMap();
    }
};
