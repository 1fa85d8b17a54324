#pragma once

// The main window wired to the preset library and a simulated device in the
// in-process MIDI world, as the window's tests build it: the editor over a
// bundle of the factory libraries, and a probe that finds the window's
// widgets by name.

#include "app/FirmwareFlow.h"
#include "app/MainWindow.h"
#include "app/OverlayBoxes.h"
#include "editor/Key.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"

#include "OverlayChecks.h"
#include "WindowRig.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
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
#include <array>
#include <map>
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

    explicit MainWindowProbe(EditorApplication &editor)
        : w(editor.window())
        , m_editor(editor)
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
    QString mode() const { return m_editor.mode(); }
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
    EditorApplication &m_editor;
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
        probe = std::make_unique<MainWindowProbe>(*window.app());
    }
    Setlist *setlist() const { return window->findChild<Setlist *>(); }
    bool isOnTop(QWidget *box) const { return isBoxOnTop(window->centralWidget(), box); }

    std::unique_ptr<MainWindowProbe> probe;
};

// One window for the test functions of a program that start from the same
// files, built at the first function that asks for it: a window costs
// seconds under the sanitizers. reset() brings it back to how it started
// between functions, and startState() tells what a function may count on,
// so a function that leaves anything the reset cannot undo fails in its own
// clean-up instead of passing its leftovers on. The preset clipboard, the
// selected key's copy item and the firmware file the window read cannot be
// reset: functions that touch them build windows of their own.
class SharedEditor
{
public:
    explicit SharedEditor(const QByteArray &firmware = QByteArray())
        : m_firmware(firmware)
    {}

    Editor &get()
    {
        if (!m_editor) {
            m_editor = std::make_unique<Editor>(m_firmware);
            m_editor->start();
            m_files = presetFiles();
            QProgressBar *bar = m_editor->probe->progress().progressBar;
            m_progress = {bar->minimum(), bar->maximum(), bar->value()};
        } else {
            m_editor->bundle.takeOver();
            m_editor->window->show();
            // The platform still holds the window as focused from before
            // it hid, so it would not tell the application it is active
            // again, as it does a window shown the first time.
            QApplication::setActiveWindow(m_editor->window.get());
            m_editor->settle();
        }
        m_used = true;
        return *m_editor;
    }
    void release() { m_editor.reset(); }

    // The device gone with its settings, every box closed, the fields a box
    // keeps cleared, the library and setlist read again from the files the
    // window started on, and the window hidden until the next get().
    void reset()
    {
        if (!m_editor || !m_used)
            return;
        m_used = false;
        Editor &e = *m_editor;
        MainWindowProbe &p = *e.probe;
        e.bundle.takeOver();
        e.device.unplug();
        e.device.clearReplyFaults();
        e.device.clearRecords();
        e.midi.setSysexChunkSize(256);
        e.midi.setSysexBytesPerSecond(0);
        e.midi.setSysexStalled(false);
        e.midi.setSysexFailAtByte(-1);
        e.settle();

        auto *boxes = e.window->findChild<OverlayBoxes *>();
        for (QWidget *box : {boxes->saveAsBox(), boxes->deleteBox(),
                             boxes->firmwareOutOfDateBox(), boxes->firmwareProgressBox(),
                             boxes->firmwareCompleteBox(), boxes->firmwareUpdateBox(),
                             boxes->aboutBox()}) {
            if (box->isVisibleTo(e.window.get()))
                boxes->close(box);
        }
        p.saveAs().name->clear();
        QProgressBar *bar = p.progress().progressBar;
        bar->setRange(m_progress[0], m_progress[1]);
        bar->setValue(m_progress[2]);

        // Standalone and back reads the hosted library and setlist again;
        // the visit may make the standalone files, which go with the rest.
        restorePresetFiles();
        e.window.app()->slotSetMode(QString(trevasko::kStandaloneMode));
        e.window.app()->slotSetMode(QString(trevasko::kHostedMode));
        e.window.app()->slotSetPresetMenu(0);
        restorePresetFiles();
        e.settle();
        // Out of the way of windows other functions build: the keys and
        // the focus go to the one shown.
        e.window->hide();
    }

    // What every function sharing the window starts from; empty when all
    // holds, otherwise what does not.
    QString startState() const
    {
        if (!m_editor)
            return QString();
        MainWindowProbe &p = *m_editor->probe;
        QStringList wrong;
        const auto expect = [&wrong](bool holds, const char *what) {
            if (!holds)
                wrong << QLatin1String(what);
        };
        expect(!m_editor->window->findChild<OverlayBoxes *>()->anyOpen() &&
                   !p.dimmer()->isVisibleTo(m_editor->window.get()) &&
                   p.menuBar()->isEnabled(),
               "no box open and the menus at hand");
        expect(!m_editor->device.isPlugged(), "no device");
        expect(p.ui().presetmenu->currentIndex() == 0 && !p.library().hasUnsavedPresets(),
               "the first preset current and nothing edited");
        expect(!p.pastePreset()->isEnabled() && !p.pasteNewPreset()->isEnabled() &&
                   !p.pasteKey()->isEnabled() && !p.copyKey()->isEnabled(),
               "nothing copied and no key selected");
        expect(p.saveAs().name->text().isEmpty(), "an empty SAVE AS field");
        expect(presetFiles() == m_files, "the preset files it started on");
        return wrong.join(QStringLiteral(", "));
    }

private:
    std::map<QString, QByteArray> presetFiles() const
    {
        std::map<QString, QByteArray> files;
        const QDir dir(m_editor->bundle.presetsPath(QString()));
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return files;
    }
    void restorePresetFiles() const
    {
        QDir dir(m_editor->bundle.presetsPath(QString()));
        for (const QString &name : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (m_files.count(name) == 0 && !dir.remove(name))
                QDir(dir.filePath(name)).removeRecursively();
        }
        for (const auto &[name, bytes] : m_files) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(bytes) != bytes.size())
                qFatal("the preset file %s cannot be restored", qPrintable(name));
        }
    }

    const QByteArray m_firmware;
    std::unique_ptr<Editor> m_editor;
    std::map<QString, QByteArray> m_files;
    std::array<int, 3> m_progress{};
    // Whether a function had the window since the last reset.
    bool m_used = false;
};
