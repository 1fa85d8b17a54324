#pragma once

// The main window against the in-process MIDI world with a simulated device
// at hand, over a bundle of its own; and the files and replies the window's
// tests give it.

#include "app/EditorApplication.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/ResourcePaths.h"
#include "core/SystemNames.h"
#include "core/TimerService.h"
#include "midi/InProcessMidiServices.h"
#include "settings/FactorySettings.h"
#include "sysex/SysExCodec.h"
#include "editor/Key.h"

#include "../presets/LibraryFixture.h"
#include "SimulatedDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>

// The build the tests' firmware file holds, and a device up to date reports.
inline const QByteArray kVersion = "2.1.7";
inline constexpr int kBuild = 67;

// A system-exclusive message of the device's format holding one firmware
// identity packet; a block of 50 bytes makes the 91-byte query reply.
inline QByteArray identityPacket(int build, const QByteArray &version, int blockSize = 50)
{
    QByteArray block(blockSize, '\0');
    block[2] = char((build >> 8) & 0xFF);
    block[3] = char(build & 0xFF);
    block.replace(8, 4, "....");
    block.replace(12, version.size(), version);
    block.truncate(blockSize);
    sysex::midi_sx_header(1, 0, 0);
    sysex::midi_sx_packet(5, reinterpret_cast<const unsigned char *>(block.constData()),
                          int(block.size()));
    sysex::midi_sx_close();
    return QByteArray(reinterpret_cast<const char *>(sysex::midi_sx_buffer()),
                      sysex::midi_sx_length());
}

// The firmware file: its identity, then the bulk of the image.
inline QByteArray firmwareFile(int build, const QByteArray &version)
{
    QByteArray file = identityPacket(build, version);
    QByteArray bulk(3000, '\0');
    bulk[0] = char(0xF0);
    bulk[bulk.size() - 1] = char(0xF7);
    return file + bulk;
}

// A setlist naming the presets in its first slots; the others are empty.
inline QVariantMap setlistOf(const QStringList &names)
{
    QVariantMap setlist;
    for (int slot = 0; slot < trevasko::kSetlistSlotCount; ++slot)
        setlist.insert(QString::number(slot),
                       slot < names.size() ? names.at(slot) : QStringLiteral("[EMPTY]"));
    return setlist;
}

// A preset entry of key `key`'s row `modline` (both numbers from 1).
// The factory settings with one key played at a time and the key safety
// lockout on, as the hosted path's tests play the device.
inline QVariantMap oneKeyAtATimeSettings()
{
    QVariantMap settingsFile = FactorySettings::document();
    QVariantMap global = settingsFile.value(QStringLiteral("Global")).toMap();
    global.insert(QStringLiteral("multiplekeymode"), 0);
    global.insert(QStringLiteral("keylockoutmode"), 1);
    settingsFile.insert(QStringLiteral("Global"), global);
    return settingsFile;
}

inline QString row(int key, int modline, const char *field)
{
    return QStringLiteral("key%1_modline%2_%3").arg(key).arg(modline).arg(QLatin1String(field));
}

inline QList<Key *> byKeyIndex(QList<Key *> keys)
{
    std::sort(keys.begin(), keys.end(),
              [](const Key *a, const Key *b) { return a->keyIndex() < b->keyIndex(); });
    return keys;
}

// The bundle's Contents folder of one test, with an empty presets folder;
// the program takes it for its own while this lives.
class Bundle
{
public:
    Bundle()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Resources/presets"));
        ResourcePaths::setContentsDirOverride(dir.path());
    }
    ~Bundle() { ResourcePaths::setContentsDirOverride(QString()); }
    // Takes the program's files back from another bundle made since.
    void takeOver() const { ResourcePaths::setContentsDirOverride(dir.path()); }
    Bundle(const Bundle &) = delete;
    Bundle &operator=(const Bundle &) = delete;

    // A file below Contents.
    QString filePath(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QString presetsPath(const QString &name) const
    {
        return filePath(QStringLiteral("Resources/presets/") + name);
    }
    void writePresetsFile(const QString &name, const QVariant &content) const
    {
        LibraryFixture::writeFile(presetsPath(name), content);
    }

private:
    QTemporaryDir dir;
};

// An editor reached as its main window, as the window's tests reach it:
// `window->` and `window.get()` are the main window, `window.app()` the
// application object that owns it, and `window.reset()` lets the whole
// editor go.
class EditorWindow
{
public:
    void start(MidiServices &midi,
               const EngineServices &services,
               EditorApplication::StartUp startUp = EditorApplication::StartUp::Complete)
    {
        m_app = std::make_unique<EditorApplication>(midi, services, startUp);
    }
    void reset() { m_app.reset(); }
    EditorApplication *app() const { return m_app.get(); }
    MainWindow *get() const { return m_app ? &m_app->window() : nullptr; }
    MainWindow *operator->() const { return get(); }
    MainWindow &operator*() const { return *get(); }
    explicit operator bool() const { return bool(m_app); }

private:
    std::unique_ptr<EditorApplication> m_app;
};

// What the window needs around it. The bundle outlives the window, which
// may write its files as it closes.
struct WindowRig
{
    // Every round of settle() ends in a pause of `pauseMs` for the window
    // system's events.
    explicit WindowRig(int pause)
        : pauseMs(pause)
    {}
    ~WindowRig()
    {
        window.reset();
        device.unplug();
    }
    WindowRig(const WindowRig &) = delete;
    WindowRig &operator=(const WindowRig &) = delete;

    // The window on what the bundle holds by now, shown and settled.
    void start()
    {
        EngineServices services = EngineServices::singleThreaded(clock);
        if (workers)
            services.workers = workers;
        window.start(midi, services);
        window->show();
        settle();
    }
    void settle(int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i) {
            // One tick of the device's command queue per round.
            clock.advance(100);
            midi.waitForDeliveries();
            QCoreApplication::processEvents();
            QTest::qWait(pauseMs);
        }
    }
    // A press and release of one sensor (a nav pad direction), from the
    // device.
    void tap(int cc)
    {
        device.sendControlChange(cc, 100);
        device.sendControlChange(cc, 0);
        settle();
    }
    // The texts the device's display was sent, in order.
    QStringList displayTexts() const
    {
        QStringList texts;
        QString text;
        for (const auto &[controller, value] : device.controlChanges(1)) {
            if (controller < 50 || controller > 53)
                continue;
            text += QChar(value);
            if (controller == 53)
                texts << std::exchange(text, QString());
        }
        return texts;
    }

    Bundle bundle;
    ManualTimerService clock;
    InProcessMidiServices midi;
    SimulatedDevice device{midi};
    EditorWindow window;
    // Where the window's workers run, when not inline; set before start().
    WorkerHosting *workers = nullptr;
    const int pauseMs;
};
