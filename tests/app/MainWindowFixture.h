#pragma once

// The main window wired to the preset library and a simulated device in the
// in-process MIDI world, as the window's tests build it: the editor over a
// bundle of the factory libraries, and a probe that finds the window's
// widgets by name.

#include "app/FirmwareFlow.h"
#include "app/MainWindow.h"
#include "editor/Key.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"

#include "OverlayChecks.h"
#include "WindowRig.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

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
        return byKeyIndex(form()->findChildren<Key *>(Qt::FindDirectChildrenOnly));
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

// The factory libraries, written once per run by the library's own writer.
inline QDir factoryLibraries()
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

// One editor against the in-process MIDI world with a device at hand, over
// a bundle of both factory libraries and a firmware file when asked for.
struct Editor : WindowRig
{
    explicit Editor(const QByteArray &firmware = QByteArray())
        : WindowRig(5)
    {
        for (const char *name : {"trevaskoadvanced.json", "hosted_trevaskoadvanced.json"})
            QFile::copy(factoryLibraries().filePath(QLatin1String(name)),
                        bundle.presetsPath(QLatin1String(name)));
        if (!firmware.isEmpty())
            LibraryFixture::writeText(bundle.filePath(QStringLiteral("Resources/Trevasko.syx")),
                                      firmware);
    }

    void start()
    {
        WindowRig::start();
        probe = std::make_unique<MainWindowProbe>(*window);
    }
    Setlist *setlist() const { return window->findChild<Setlist *>(); }
    bool isOnTop(QWidget *box) const { return isBoxOnTop(window->centralWidget(), box); }

    std::unique_ptr<MainWindowProbe> probe;
};
