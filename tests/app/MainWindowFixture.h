#pragma once

// The main window wired to the preset library and a simulated device in the
// in-process MIDI world, as the window's tests build it: the bundle, the
// editor and a probe that finds the window's widgets by name.

#include "app/AppLook.h"
#include "app/AppStyle.h"
#include "app/FirmwareFlow.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/JsonWriter.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "device/SysExComposer.h"
#include "device/midi/InProcessMidiServices.h"
#include "device/sysex/SysExCodec.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/StyleSheets.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"
#include "settings/Settings.h"

#include "OverlayChecks.h"
#include "SimulatedDevice.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

// The window's widgets and objects, found by object name (or by type for
// the objects the window owns) as a user's script would find them.
class MainWindowProbe
{
public:
    // The form's own widgets; the overlay boxes hold widgets of the same
    // names, so those are skipped.
    struct Form
    {
        QCheckBox *mode;
        QToolButton *update;
        QToolButton *save;
        QToolButton *saveas;
        QToolButton *revert;
        QToolButton *deletepreset;
        QComboBox *presetmenu;
        QLineEdit *displayName;
        QLabel *connectedLabel;
    };
    struct SaveAsForm
    {
        QLineEdit *name;
        QAbstractButton *save;
        QAbstractButton *cancel;
    };
    struct DeleteForm
    {
        QAbstractButton *cancel;
        QAbstractButton *delete_2;
    };
    struct IdentityForm
    {
        QLabel *expected;
        QLabel *found;
        QAbstractButton *cancel;
        QAbstractButton *update;
    };
    struct ProgressForm
    {
        QProgressBar *progressBar;
    };

    explicit MainWindowProbe(MainWindow &window)
        : w(window)
    {}

    Form ui() const
    {
        return {formChild<QCheckBox>("mode"),       formChild<QToolButton>("update"),
                formChild<QToolButton>("save"),     formChild<QToolButton>("saveas"),
                formChild<QToolButton>("revert"),   formChild<QToolButton>("deletepreset"),
                formChild<QComboBox>("presetmenu"), formChild<QLineEdit>("displayName"),
                formChild<QLabel>("connectedLabel")};
    }
    SaveAsForm saveAs() const
    {
        return {in<QLineEdit>(saveAsBox(), "name"), in<QAbstractButton>(saveAsBox(), "save"),
                in<QAbstractButton>(saveAsBox(), "cancel")};
    }
    DeleteForm deleteForm() const
    {
        return {in<QAbstractButton>(deleteBox(), "cancel"),
                in<QAbstractButton>(deleteBox(), "delete_2")};
    }
    IdentityForm about() const { return identity(aboutBox()); }
    IdentityForm outOfDate() const { return identity(outOfDateBox()); }
    ProgressForm progress() const { return {in<QProgressBar>(progressBox(), "progressBar")}; }

    QWidget *dimmer() const { return box("dimOverlay"); }
    QWidget *saveAsBox() const { return box("saveAsDialogForm"); }
    QWidget *deleteBox() const { return box("deleteDialogForm"); }
    QWidget *outOfDateBox() const { return box("FwoodDialog"); }
    QWidget *progressBox() const { return box("FwProgressForm"); }
    QWidget *completeBox() const { return box("FwUpdateCompleteForm"); }
    QWidget *aboutBox() const { return box("AboutForm"); }
    QAction *firmwareAction() const { return action("updateFirmware"); }
    QAction *copyPreset() const { return action("copyPreset"); }
    QAction *pastePreset() const { return action("pastePreset"); }
    QAction *pasteNewPreset() const { return action("pasteNewPreset"); }
    QAction *copyKey() const { return action("copyKey"); }
    QAction *pasteKey() const { return action("pasteKey"); }
    QMenuBar *menuBar() const { return w.menuBar(); }
    PresetInterface &library() const { return *owned<PresetInterface>(); }
    // The ten keys by key index.
    QList<Key *> keys() const
    {
        QList<Key *> found = form()->findChildren<Key *>(Qt::FindDirectChildrenOnly);
        std::sort(found.begin(), found.end(),
                  [](const Key *a, const Key *b) { return a->keyIndex() < b->keyIndex(); });
        return found;
    }
    QString mode() const { return w.mode(); }
    QString connectedVersionText() const { return owned<FirmwareFlow>()->connectedVersionText(); }
    int connectedBuild() const { return owned<FirmwareFlow>()->connectedBuild(); }

private:
    static constexpr const char *kBoxes[] = {
        "dimOverlay",     "saveAsDialogForm",     "deleteDialogForm",   "FwoodDialog",
        "FwProgressForm", "FwUpdateCompleteForm", "UpdateFirmwareForm", "AboutForm"};

    QWidget *form() const { return w.centralWidget(); }
    QWidget *box(const char *name) const
    {
        return must(form()->findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly),
                    name);
    }
    template <typename T> static T *in(QWidget *parent, const char *name)
    {
        return must(parent->findChild<T *>(QLatin1String(name)), name);
    }
    template <typename T> T *formChild(const char *name) const
    {
        for (T *candidate : form()->findChildren<T *>(QLatin1String(name))) {
            QWidget *top = candidate;
            while (top->parentWidget() != form())
                top = top->parentWidget();
            if (std::find(std::begin(kBoxes), std::end(kBoxes), top->objectName()) ==
                std::end(kBoxes))
                return candidate;
        }
        return must<T>(nullptr, name);
    }
    IdentityForm identity(QWidget *panel) const
    {
        // The about box has no CANCEL or UPDATE.
        return {in<QLabel>(panel, "expected"), in<QLabel>(panel, "found"),
                panel->findChild<QAbstractButton *>(QStringLiteral("cancel")),
                panel->findChild<QAbstractButton *>(QStringLiteral("update"))};
    }
    QAction *action(const char *name) const
    {
        return must(w.findChild<QAction *>(QLatin1String(name)), name);
    }
    template <typename T> T *owned() const { return must(w.findChild<T *>(), "owned object"); }
    template <typename T> static T *must(T *found, const char *name)
    {
        if (!found)
            qFatal("the window has no %s", name);
        return found;
    }

    MainWindow &w;
};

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

// The bundle's Contents folder of one test: both factory libraries, and a
// firmware file when asked for.
class Bundle
{
public:
    explicit Bundle(const QByteArray &firmware = QByteArray())
    {
        const QDir contents(dir.path());
        contents.mkpath(QStringLiteral("Resources/presets"));
        for (const char *name : {"trevaskoadvanced.json", "hosted_trevaskoadvanced.json"})
            QFile::copy(
                factory().filePath(QLatin1String(name)),
                contents.filePath(QStringLiteral("Resources/presets/") + QLatin1String(name)));
        if (!firmware.isEmpty()) {
            QFile file(contents.filePath(QStringLiteral("Resources/Trevasko.syx")));
            if (file.open(QIODevice::WriteOnly))
                file.write(firmware);
        }
        ResourcePaths::setContentsDirOverride(dir.path());
    }
    ~Bundle() { ResourcePaths::setContentsDirOverride(QString()); }

    QString presetsPath(const QString &name) const
    {
        return QDir(dir.path()).filePath(QStringLiteral("Resources/presets/") + name);
    }

private:
    // The factory libraries, written once per run by the library's own writer.
    static QDir factory()
    {
        static QTemporaryDir scratch;
        static bool written = false;
        if (!written) {
            const QString previous = QDir::currentPath();
            QDir(scratch.path()).mkdir(QStringLiteral("presets"));
            QDir::setCurrent(scratch.path());
            PresetInterface().writeDefualtJSON();
            QDir::setCurrent(previous);
            written = true;
        }
        return QDir(QDir(scratch.path()).filePath(QStringLiteral("presets")));
    }

    QTemporaryDir dir;
};

// One editor against the in-process MIDI world with a device at hand.
struct Editor
{
    explicit Editor(const QByteArray &firmware = QByteArray())
        : bundle(firmware)
    {}
    ~Editor()
    {
        window.reset();
        device.unplug();
    }

    void start()
    {
        window = std::make_unique<MainWindow>(services, EngineServices::singleThreaded(clock));
        probe = std::make_unique<MainWindowProbe>(*window);
        window->show();
        settle();
    }
    void settle(int rounds = 3)
    {
        for (int i = 0; i < rounds; ++i) {
            // One tick of the device's command queue per round.
            clock.advance(100);
            services.waitForDeliveries();
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }
    Setlist *setlist() const { return window->findChild<Setlist *>(); }
    bool isOnTop(QWidget *box) const { return isBoxOnTop(window->centralWidget(), box); }

    Bundle bundle;
    ManualTimerService clock;
    InProcessMidiServices services;
    SimulatedDevice device{services};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowProbe> probe;
};

inline const QByteArray kVersion = "2.1.7";
inline constexpr int kBuild = 67;
