// The main window wired to the preset library and a simulated device in the
// in-process MIDI world: start-up, preset controls, boxes, connection status,
// firmware flow and Send To Trevasko.

#include "app/AppLook.h"
#include "app/AppStyle.h"
#include "app/FirmwareFlow.h"
#include "app/MainWindow.h"
#include "core/EngineServices.h"
#include "core/ResourcePaths.h"
#include "core/TimerService.h"
#include "device/midi/InProcessMidiServices.h"
#include "device/sysex/SysExCodec.h"
#include "editor/Key.h"
#include "editor/Modline.h"
#include "editor/StyleSheets.h"
#include "presets/PresetInterface.h"
#include "presets/Setlist.h"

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

    // Holds only a reference, so the window must outlive the probe; every accessor searches the
    // widget tree again on each call, so a result reflects the window as it stands at that moment.
    explicit MainWindowProbe(MainWindow &window)
        : w(window)
    {}

    // Each call makes nine separate searches, and a name found only inside a box ends the run
    // through must.
    Form ui() const
    {
        return {formChild<QCheckBox>("mode"),       formChild<QToolButton>("update"),
                formChild<QToolButton>("save"),     formChild<QToolButton>("saveas"),
                formChild<QToolButton>("revert"),   formChild<QToolButton>("deletepreset"),
                formChild<QComboBox>("presetmenu"), formChild<QLineEdit>("displayName"),
                formChild<QLabel>("connectedLabel")};
    }
    // The box is looked up once per field, and any missing field is fatal.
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
    // The about and out-of-date boxes share the same shape of panel, so one lookup serves both.
    IdentityForm about() const { return identity(aboutBox()); }
    IdentityForm outOfDate() const { return identity(outOfDateBox()); }
    ProgressForm progress() const { return {in<QProgressBar>(progressBox(), "progressBar")}; }

    // Each overlay is a direct child of the central widget, and the dimmer is the panel laid
    // behind an open box.
    QWidget *dimmer() const { return box("dimOverlay"); }
    QWidget *saveAsBox() const { return box("saveAsDialogForm"); }
    QWidget *deleteBox() const { return box("deleteDialogForm"); }
    QWidget *outOfDateBox() const { return box("FwoodDialog"); }
    QWidget *progressBox() const { return box("FwProgressForm"); }
    QWidget *completeBox() const { return box("FwUpdateCompleteForm"); }
    QWidget *aboutBox() const { return box("AboutForm"); }
    // Actions are searched among all of the window's descendants, not only those in the menu bar.
    QAction *firmwareAction() const { return action("updateFirmware"); }
    QAction *copyPreset() const { return action("copyPreset"); }
    QAction *pastePreset() const { return action("pastePreset"); }
    QAction *pasteNewPreset() const { return action("pasteNewPreset"); }
    QAction *copyKey() const { return action("copyKey"); }
    QAction *pasteKey() const { return action("pasteKey"); }
    QMenuBar *menuBar() const { return w.menuBar(); }
    // Returns the first PresetInterface found under the window, so tests can read and compare the
    // library's state directly.
    PresetInterface &library() const { return *owned<PresetInterface>(); }
    // The ten keys by key index.
    QList<Key *> keys() const
    {
        // Only direct children of the form are counted, so any Key held inside a box is left out.
        // The list is sorted because findChildren gives no order by key index.
        QList<Key *> found = form()->findChildren<Key *>(Qt::FindDirectChildrenOnly);
        std::sort(found.begin(), found.end(),
                  [](const Key *a, const Key *b) { return a->keyIndex() < b->keyIndex(); });
        return found;
    }
    QString mode() const { return w.mode(); }
    QString connectedVersionText() const { return owned<FirmwareFlow>()->connectedVersionText(); }
    int connectedBuild() const { return owned<FirmwareFlow>()->connectedBuild(); }

private:
    // Object names of the window's overlay panels. formChild rejects any candidate that sits under
    // one of them. This includes UpdateFirmwareForm, which has no accessor here but holds an
    // update button that the firmware tests look up.
    static constexpr const char *kBoxes[] = {
        "dimOverlay",     "saveAsDialogForm",     "deleteDialogForm",   "FwoodDialog",
        "FwProgressForm", "FwUpdateCompleteForm", "UpdateFirmwareForm", "AboutForm"};

    QWidget *form() const { return w.centralWidget(); }
    QWidget *box(const char *name) const
    {
        // A missing box ends the run through must, with the box's name in the message.
        return must(form()->findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly),
                    name);
    }
    template <typename T> static T *in(QWidget *parent, const char *name)
    {
        // Searches every descendant of parent, at any depth.
        return must(parent->findChild<T *>(QLatin1String(name)), name);
    }
    template <typename T> T *formChild(const char *name) const
    {
        // Several widgets can share a name, so each candidate is checked in turn and the first one
        // outside the boxes wins.
        for (T *candidate : form()->findChildren<T *>(QLatin1String(name))) {
            QWidget *top = candidate;
            // Climbs to the form's direct child that contains the candidate. A candidate that is
            // itself a direct child stops at once. For example, the out-of-date box's update
            // button climbs to FwoodDialog and is skipped, while the form's own update button is
            // accepted.
            while (top->parentWidget() != form())
                top = top->parentWidget();
            if (std::find(std::begin(kBoxes), std::end(kBoxes), top->objectName()) ==
                std::end(kBoxes))
                return candidate;
        }
        // No candidate survived, and passing null makes must report the missing name.
        return must<T>(nullptr, name);
    }
    // Only the labels go through must, so the returned buttons may be null.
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
    // qFatal aborts the whole test process, not just the current test function, so one renamed
    // widget stops every test that follows.
    template <typename T> static T *must(T *found, const char *name)
    {
        if (!found)
            qFatal("the window has no %s", name);
        return found;
    }

    MainWindow &w;
};

using namespace sysex;

namespace {

// A system-exclusive message of the device's format holding one firmware
// identity packet; a block of 50 bytes makes the 91-byte query reply.
QByteArray identityPacket(int build, const QByteArray &version, int blockSize = 50)
{
    // The block starts as all zero bytes, and only the fields below are filled in.
    QByteArray block(blockSize, '\0');
    // The build is stored high byte first. Build 67 gives block[2] = 0x00 and block[3] = 0x43, and
    // build 66 gives 0x00 and 0x42.
    block[2] = char((build >> 8) & 0xFF);
    block[3] = char(build & 0xFF);
    // Overwrites the four bytes at offsets 8 to 11 in place, so the length is unchanged.
    block.replace(8, 4, "....");
    // The version text starts at offset 12. "2.1.7" fills offsets 12 to 16, and the rest of the
    // block stays zero.
    block.replace(12, version.size(), version);
    // replace grows the array when the version is longer than blockSize minus 12 bytes, which is
    // 38 for the default size. truncate cuts it back to the exact length.
    block.truncate(blockSize);
    // The codec builds the message in its own buffer, so header, packet and close must be called
    // in this order. The buffer must also be read out before another message is built.
    midi_sx_header(1, 0, 0);
    midi_sx_packet(5, reinterpret_cast<const unsigned char *>(block.constData()),
                   int(block.size()));
    midi_sx_close();
    // The result is copied out of the codec's buffer, so the next call cannot change a returned
    // packet.
    return QByteArray(reinterpret_cast<const char *>(midi_sx_buffer()), midi_sx_length());
}

// The firmware file: its identity, then the bulk of the image.
QByteArray firmwareFile(int build, const QByteArray &version)
{
    // With the default 50-byte block the identity is 91 bytes, so the file is 91 + 3000 = 3091
    // bytes. The progress checks compare against that total through firmware.size().
    QByteArray file = identityPacket(build, version);
    QByteArray bulk(3000, '\0');
    // The bulk is framed as a single system-exclusive message: a start byte, zeros, then an end
    // byte.
    bulk[0] = char(0xF0);
    bulk[bulk.size() - 1] = char(0xF7);
    return file + bulk;
}

// The bundle's Contents folder of one test: both factory libraries, and a
// firmware file when asked for.
class Bundle
{
public:
    // Builds Resources/presets in a fresh temporary folder and copies both factory libraries into
    // it. Trevasko.syx is written only when firmware bytes are given. The resource paths are then
    // pointed at the folder.
    explicit Bundle(const QByteArray &firmware = QByteArray())
    {
        const QDir contents(dir.path());
        contents.mkpath(QStringLiteral("Resources/presets"));
        for (const char *name : {"trevaskoadvanced.json", "hosted_trevaskoadvanced.json"})
            QFile::copy(
                factory().filePath(QLatin1String(name)),
                contents.filePath(QStringLiteral("Resources/presets/") + QLatin1String(name)));
        // An empty array means no firmware file at all. Several tests depend on that absence, for
        // example withoutAFirmwareFileNoBuildIsOutOfDate.
        if (!firmware.isEmpty()) {
            QFile file(contents.filePath(QStringLiteral("Resources/Trevasko.syx")));
            if (file.open(QIODevice::WriteOnly))
                file.write(firmware);
        }
        // The override is set only after the files exist and stays until the destructor clears it,
        // so two Bundles must not be alive at the same time.
        ResourcePaths::setContentsDirOverride(dir.path());
    }
    // An empty path clears the override again for the next test.
    ~Bundle() { ResourcePaths::setContentsDirOverride(QString()); }

    // Tests use this to remove, rewrite or check library and setlist files before or after the
    // window starts.
    QString presetsPath(const QString &name) const
    {
        return QDir(dir.path()).filePath(QStringLiteral("Resources/presets/") + name);
    }

private:
    // The factory libraries, written once per run by the library's own writer.
    static QDir factory()
    {
        // These statics are shared by every test in the run, so the factory libraries are written
        // only on the first call.
        static QTemporaryDir scratch;
        static bool written = false;
        if (!written) {
            // The writer works relative to the current directory. The directory is switched to the
            // scratch folder, which holds an empty presets folder, and then restored so later
            // relative paths are not affected.
            const QString previous = QDir::currentPath();
            QDir(scratch.path()).mkdir(QStringLiteral("presets"));
            QDir::setCurrent(scratch.path());
            PresetInterface().writeDefualtJSON();
            QDir::setCurrent(previous);
            written = true;
        }
        return QDir(QDir(scratch.path()).filePath(QStringLiteral("presets")));
    }

    // QTemporaryDir removes its folder when destroyed, so each test's files go away with its
    // Bundle.
    QTemporaryDir dir;
};

// One editor against the in-process MIDI world with a device at hand.
struct Editor
{
    // The firmware bytes are passed on to the Bundle, and an empty array means no firmware file.
    explicit Editor(const QByteArray &firmware = QByteArray())
        : bundle(firmware)
    {}
    // The window is destroyed first, so it cannot react to the unplug that follows.
    ~Editor()
    {
        window.reset();
        device.unplug();
    }

    // The window is built here rather than in the constructor. This lets a test first change the
    // bundle's files or set the device's query reply, as saveAsRefusedOnAnEmptyLibrary and
    // connectedStatusFollowsTheDevice do.
    void start()
    {
        // The engine runs on the manual clock, so timed work moves forward only when settle
        // advances it.
        window = std::make_unique<MainWindow>(services, EngineServices::singleThreaded(clock));
        probe = std::make_unique<MainWindowProbe>(*window);
        window->show();
        // Start-up work queued on timers or the MIDI world is run before the test looks at the
        // window.
        settle();
    }
    void settle(int rounds = 3)
    {
        // Each of the three default rounds advances the clock, then waits until queued MIDI
        // deliveries arrive, then runs pending events. Work that one round triggers can therefore
        // finish in a later round.
        for (int i = 0; i < rounds; ++i) {
            // One tick of the device's command queue per round.
            clock.advance(100);
            services.waitForDeliveries();
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }
    // Returns the first Setlist under the window, or null if there is none.
    Setlist *setlist() const { return window->findChild<Setlist *>(); }
    bool isOnTop(QWidget *box) const { return isBoxOnTop(window->centralWidget(), box); }

    // Members are built in declaration order. The bundle comes first so its paths are in place.
    // The device needs services, so it must follow them. Destruction runs in reverse order, after
    // the destructor body.
    Bundle bundle;
    ManualTimerService clock;
    InProcessMidiServices services;
    SimulatedDevice device{services};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<MainWindowProbe> probe;
};

// The about box shows these as the version, a space and the build: "2.1.7 67".
const QByteArray kVersion = "2.1.7";
constexpr int kBuild = 67;

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Applies the look once, before any window is made.
    void initTestCase() { AppLook::apply(); }

    void replyHasTheLengthTheDeviceSends()
    {
        // Keeps the helper's packet the same length as the simulated device's own reply.
        QCOMPARE(identityPacket(kBuild, kVersion).size(), SimulatedDevice::kReplyLength);
    }

    void startsHostedWithoutDevice()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;

        // With no device plugged in, the window starts in hosted mode, and the mode check box
        // reflects that by being checked.
        QCOMPARE(p.mode(), QStringLiteral("hosted"));
        QVERIFY(p.ui().mode->isChecked());
        QVERIFY(!p.ui().update->isEnabled());
        QVERIFY(!p.pasteKey()->isEnabled());
        // The menu lists every preset in the hosted library, and preset 0 is selected at start.
        QCOMPARE(p.ui().presetmenu->count(), p.library().slotGetNumPresetsInJson());
        QVERIFY(p.ui().presetmenu->count() > 0);
        QCOMPARE(p.ui().presetmenu->currentIndex(), 0);
        QCOMPARE(p.ui().displayName->text(),
                 p.library().getPresetMap(0).value("preset_displayname").toString());

        QCOMPARE(p.connectedVersionText(), QStringLiteral("Not Connected"));
        QCOMPARE(p.connectedBuild(), -1);
        QCOMPARE(p.ui().connectedLabel->text(), QStringLiteral("TREVASKO NOT CONNECTED"));
        // The label's right edge stays at x = 691 in both states: 529 + 162 here and 553 + 138
        // when connected.
        QCOMPARE(p.ui().connectedLabel->geometry(), QRect(529, 81, 162, 22));
        QCOMPARE(p.ui().connectedLabel->toolTip(), QStringLiteral("[ o_0 ]"));
        QCOMPARE(p.about().found->text(), QStringLiteral("Not Connected"));
        // With no firmware file, the expected side shows "Not Found" with build -1.
        QCOMPARE(p.about().expected->text(), QStringLiteral("Not Found -1"));
        // No firmware file: nothing to update from.
        QVERIFY(!p.firmwareAction()->isEnabled());
        // The out-of-date box exists even though it is hidden, and its update button is disabled
        // when there is no file.
        QVERIFY(!p.outOfDate().update->isEnabled());
        // The setlist file of the mode is made at first start.
        QVERIFY(QFile::exists(editor.bundle.presetsPath("hosted_setlist.json")));
    }

    void editingTheDisplayNameTurnsSaveRed()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QString saved = p.ui().displayName->text();
        // Records every preset name the window sends on to the keys.
        QSignalSpy names(editor.window.get(), &MainWindow::signalSetPresetNameInKeys);

        p.ui().displayName->setFocus();
        p.ui().displayName->selectAll();
        // selectAll first means the typed text replaces the old name. Each keystroke reaches the
        // library, so the preset already holds "AB".
        QTest::keyClicks(p.ui().displayName, QStringLiteral("AB"));
        QCOMPARE(p.library().getPresetMap(0).value("preset_displayname").toString(),
                 QStringLiteral("AB"));
        QCOMPARE(names.last().at(0).toString(), QStringLiteral("AB"));
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveDirty());

        p.ui().displayName->selectAll();
        // Typing the saved name back turns Save clean again, so the dirty state compares content
        // rather than just noting that an edit happened.
        QTest::keyClicks(p.ui().displayName, saved);
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveClean());

        // A recall sets the field without storing anything.
        p.ui().displayName->selectAll();
        QTest::keyClicks(p.ui().displayName, QStringLiteral("XY"));
        // Revert brings the stored name back into the field and leaves Save clean.
        QTest::mouseClick(p.ui().revert, Qt::LeftButton);
        QCOMPARE(p.ui().displayName->text(), saved);
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveClean());
    }

    void saveAsRefusesUnusableNames()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const int count = p.ui().presetmenu->count();
        // Row 1 is used, so the factory library must hold at least two presets.
        const QString existing = p.ui().presetmenu->itemText(1);

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        QVERIFY(p.saveAsBox()->isVisible());
        QVERIFY(editor.isOnTop(p.saveAsBox()));
        // An empty name, the "[EMPTY]" marker and an existing name are all refused. Each refusal
        // leaves the box and dimmer open and the menu count unchanged.
        for (const QString &refused : {QString(), QStringLiteral("[EMPTY]"), existing}) {
            p.saveAs().name->setText(refused);
            QTest::mouseClick(p.saveAs().save, Qt::LeftButton);
            QVERIFY2(p.saveAsBox()->isVisible(), qPrintable(refused));
            QVERIFY(p.dimmer()->isVisible());
            QCOMPARE(p.ui().presetmenu->count(), count);
        }

        // Letter case makes another name.
        p.saveAs().name->setText(existing.toLower() == existing ? existing.toUpper()
                                                                : existing.toLower());
        QTest::mouseClick(p.saveAs().save, Qt::LeftButton);
        QVERIFY(!p.saveAsBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        // The new preset is appended after the old ones and selected, so its index equals the old
        // count.
        QCOMPARE(p.ui().presetmenu->count(), count + 1);
        QCOMPARE(p.ui().presetmenu->currentIndex(), count);
    }

    void typingGoesToTheOpenBox()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        // The window must be active for the key presses below to reach the focus widget.
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        QLineEdit *field = p.ui().displayName;
        const QString shown = field->text();
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->hasFocus());

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        // Keys go to whatever has focus, so this also shows that opening Save As moves focus into
        // its name field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Mine"));
        QCOMPARE(p.saveAs().name->text(), QStringLiteral("Mine"));
        // Tab does not walk out of the box onto the form.
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            // Both Tab and Backtab leave the focus on the name field.
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(QApplication::focusWidget(), p.saveAs().name);
        }
        QTest::mouseClick(p.saveAs().cancel, Qt::LeftButton);

        // Boxes without a field take the keys and do nothing with them.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The delete box takes the focus itself, since it has no field.
        QCOMPARE(QApplication::focusWidget(), p.deleteBox());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z"));
        QTest::mouseClick(p.deleteForm().cancel, Qt::LeftButton);
        // Neither the Backspace nor the Z reached the display name, and nothing was stored.
        QCOMPARE(field->text(), shown);
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveClean());
    }

    void saveAsRefusedOnAnEmptyLibrary()
    {
        Editor editor;
        // The hosted library is removed before start, so the window starts with no presets.
        QFile::remove(editor.bundle.presetsPath("hosted_trevaskoadvanced.json"));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QCOMPARE(p.ui().presetmenu->count(), 0);
        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        p.saveAs().name->setText(QStringLiteral("First"));
        // QTest also fails the test if this warning is never printed, so the refusal must be
        // logged.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: save as refused"));
        QTest::mouseClick(p.saveAs().save, Qt::LeftButton);
        QVERIFY(p.saveAsBox()->isVisible());
        // A refused save adds nothing to the library.
        QCOMPARE(p.library().slotGetNumPresetsInJson(), 0);
    }

    void recallSetsTheDisplayNameWithoutStoring()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QSignalSpy stores(editor.window.get(), &MainWindow::signalStoreValue);
        QSignalSpy checks(editor.window.get(), &MainWindow::signalCheckSavedState);
        QSignalSpy names(editor.window.get(), &MainWindow::signalSetPresetNameInKeys);
        // Recalling empty maps clears the field. It sends exactly one name to the keys and neither
        // stores a value nor checks the saved state.
        editor.window->slotRecallPreset(QVariantMap(), QVariantMap());
        QCOMPARE(p.ui().displayName->text(), QString());
        QCOMPARE(names.size(), 1);
        QCOMPARE(stores.size(), 0);
        QCOMPARE(checks.size(), 0);
    }

    void setlistNamesSelectPresets()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        // The factory presets share one name: give one of them its own.
        const int added = p.ui().presetmenu->count();
        // Emitting the window's save-as signal adds "Picked" at index added, the old count.
        // Selecting row 0 afterwards means the recall below has to move the selection back.
        emit editor.window->signalSaveAs(QStringLiteral("Picked"));
        editor.window->slotSetPresetMenu(0);
        editor.window->slotRecallPresetFromSetlist(QStringLiteral("Picked"));
        QCOMPARE(p.ui().presetmenu->currentIndex(), added);
        QCOMPARE(p.library().currentPreset, added);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: setlist preset"));
        // An unknown name only logs a warning and leaves the menu where it was.
        editor.window->slotRecallPresetFromSetlist(QStringLiteral("no such preset"));
        QCOMPARE(p.ui().presetmenu->currentIndex(), added);
    }

    void shortcutsWorkOnlyOnceEnabled()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        const int count = p.library().slotGetNumPresetsInJson();

        // Nothing has been copied yet, so Paste is disabled and its shortcut does nothing.
        QTest::keyClick(editor.window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!p.pastePreset()->isEnabled());
        // Ctrl+Shift+C copies the current preset, which enables both pastes.
        QTest::keyClick(editor.window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(p.pastePreset()->isEnabled());
        QVERIFY(p.pasteNewPreset()->isEnabled());
        // Paste New adds one preset to both the library and the menu.
        p.pasteNewPreset()->trigger();
        QCOMPARE(p.library().slotGetNumPresetsInJson(), count + 1);
        QCOMPARE(p.ui().presetmenu->count(), count + 1);
    }

    void deleteAsksAndRefillsTheMenu()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const int count = p.ui().presetmenu->count();

        // Cancel closes the box and its dimmer and deletes nothing.
        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        QVERIFY(editor.isOnTop(p.deleteBox()));
        QTest::mouseClick(p.deleteForm().cancel, Qt::LeftButton);
        QVERIFY(!p.deleteBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count);

        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        // Confirming removes the current preset from both the library and the menu.
        QTest::mouseClick(p.deleteForm().delete_2, Qt::LeftButton);
        QVERIFY(!p.deleteBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count - 1);
        QCOMPARE(p.library().slotGetNumPresetsInJson(), count - 1);
    }

    void copyPresetEnablesBothPastes()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        // At start only Copy Preset is enabled; the key actions wait for a selected key.
        QVERIFY(p.copyPreset()->isEnabled());
        QVERIFY(!p.pastePreset()->isEnabled());
        QVERIFY(!p.pasteNewPreset()->isEnabled());
        QVERIFY(!p.copyKey()->isEnabled());

        p.copyPreset()->trigger();
        QVERIFY(p.pastePreset()->isEnabled());
        QVERIFY(p.pasteNewPreset()->isEnabled());

        QSignalSpy outlines(editor.window.get(), &MainWindow::signalSelectedKeyOutline);
        // Selecting key 3 sends one outline signal for each of the ten keys, ending with key 3
        // outlined, and enables Copy Key.
        editor.window->slotSelectedKey(3);
        QCOMPARE(outlines.size(), 10);
        QCOMPARE(outlines.last(), (QVariantList{3, true}));
        QVERIFY(p.copyKey()->isEnabled());
        p.copyKey()->trigger();
        QVERIFY(p.pasteKey()->isEnabled());
    }

    // The ten key boxes on the form, each recalled with the preset and its
    // runtime state store told the preset names; the widget pass reaches
    // their windows; an open box's dimmer covers them.
    void keysSitOnTheFormAndFollowTheRecall()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        // keys() returns the Key widgets sorted by index.
        const QList<Key *> keys = p.keys();
        QCOMPARE(keys.size(), 10);
        const QVariantMap preset = p.library().getPresetMap(0);
        QStringList names;
        for (int i = 0; i < p.ui().presetmenu->count(); ++i)
            names << p.ui().presetmenu->itemText(i);
        for (int i = 0; i < 10; ++i) {
            Key *key = keys.at(i);
            QCOMPARE(key->keyIndex(), i);
            // Keys 0 to 4 form the row at y = 204 and keys 5 to 9 the row at y = 130, spaced 111
            // pixels apart. For example, key 7 sits at x = 10 + 111 × 2 = 232, y = 130.
            QCOMPARE(key->geometry(), QRect(10 + 111 * (i % 5), i < 5 ? 204 : 130, 101, 64));
            // Key index i reads the preset field numbered i + 1, so key 0 shows "1_key_name".
            QCOMPARE(key->boxForm().keyName->text(),
                     preset.value(QStringLiteral("%1_key_name").arg(i + 1)).toString());
            QCOMPARE(key->mode(), QStringLiteral("hosted"));
            // Every key is given the first name in the menu, which is the preset recalled at
            // start.
            QCOMPARE(key->currentPresetName(), names.first());
            QCOMPARE(key->alphaNumManager().presetDisplayName(), p.ui().displayName->text());
            QVERIFY(!key->stateRecall().initPending());
            QCOMPARE(key->stateRecall().keyNumVal(), i);
            QVERIFY(editor.isOnTop(key));
        }
        // The rows got the mode's menus and the destinations' port menu.
        Modline *row = keys.at(9)->modline(5);
        QCOMPARE(row->mode(), QStringLiteral("hosted"));
        QVERIFY(row->form().source->findText(QStringLiteral("OSC H")) >= 0);
        QVERIFY(row->form().controldevice->findText(QStringLiteral("Trevasko Share")) >= 0);
        QCOMPARE(row->form().gain->contextMenuPolicy(), Qt::NoContextMenu);
        // Start-up stored nothing.
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveClean());

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        for (Key *key : keys)
            QVERIFY(!editor.isOnTop(key));
        // After Save As opens, the hit test at key 0's centre lands on the dimmer, so the keys can
        // no longer be clicked.
        QCOMPARE(editor.window->centralWidget()->childAt(keys.at(0)->geometry().center()),
                 p.dimmer());
    }

    // Clicking a key box outlines it alone and makes it the key Copy Key and
    // Paste Key act on; a key's edits reach the preset like any other.
    void keySelectionOutlinesAndCopiesAndPastes()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        const QList<Key *> keys = p.keys();
        const StyleSheets sheets;
        // Collects the indexes of the keys whose frame has the selected style sheet.
        auto outlined = [&keys, &sheets] {
            QList<int> selected;
            for (Key *key : keys) {
                if (key->boxForm().keyBoxFrame->styleSheet() == sheets.boxSelectedSheet)
                    selected << key->keyIndex();
            }
            return selected;
        };

        QLineEdit *name4 = keys.at(3)->boxForm().keyName;
        // Key index 3 is stored under "4_key_name", and the edit turns Save dirty.
        name4->clear();
        QTest::keyClicks(name4, QStringLiteral("FOUR"));
        // "Preset_000" is the working copy of preset 0, the one selected at start.
        const QVariantMap working = p.library().workingLibrary.value("Preset_000").toMap();
        QCOMPARE(working.value("4_key_name"), QVariant("FOUR"));
        QCOMPARE(p.ui().save->styleSheet(), AppStyle::saveDirty());

        QVERIFY(!p.copyKey()->isEnabled());
        QTest::mouseClick(keys.at(3)->boxForm().keyBackground, Qt::LeftButton);
        QCOMPARE(outlined(), QList<int>{3});
        QVERIFY(p.copyKey()->isEnabled());
        p.copyKey()->trigger();
        QVERIFY(p.pasteKey()->isEnabled());

        QTest::mouseClick(keys.at(6)->boxForm().keyBackground, Qt::LeftButton);
        QCOMPARE(outlined(), QList<int>{6});
        // A second click on the same key keeps it outlined instead of toggling it off.
        QTest::mouseClick(keys.at(6)->boxForm().keyBackground, Qt::LeftButton);
        QCOMPARE(outlined(), QList<int>{6});
        // Pasting key 4's settings onto key 7 updates both the key box and the key's window. The
        // preset's fields are copied too, with the mod lines included.
        p.pasteKey()->trigger();
        QCOMPARE(keys.at(6)->boxForm().keyName->text(), QStringLiteral("FOUR"));
        QCOMPARE(keys.at(6)->windowForm().keyname->text(), QStringLiteral("FOUR"));
        const QVariantMap pasted = p.library().workingLibrary.value("Preset_000").toMap();
        QCOMPARE(pasted.value("7_key_name"), QVariant("FOUR"));
        QCOMPARE(pasted.value("key7_modline1_source"), pasted.value("key4_modline1_source"));
    }

    void connectedStatusFollowsTheDevice()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        // The reply is set before start, and the device stays unplugged until plug.
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        // Even with a firmware file present, the update action stays disabled while no device is
        // connected.
        QVERIFY(!p.firmwareAction()->isEnabled());

        editor.device.plug();
        editor.settle();
        QCOMPARE(p.ui().connectedLabel->text(), QStringLiteral("TREVASKO CONNECTED"));
        QCOMPARE(p.ui().connectedLabel->geometry(), QRect(553, 81, 138, 22));
        QCOMPARE(p.ui().connectedLabel->toolTip(), QStringLiteral("\\(^-^)/"));
        // The expected side comes from the file and the found side from the device's reply, built
        // from the same build and version here.
        QCOMPARE(p.about().expected->text(), QStringLiteral("2.1.7 67"));
        QCOMPARE(p.about().found->text(), QStringLiteral("2.1.7 67"));
        QVERIFY(p.firmwareAction()->isEnabled());
        // The same build as the file: no box.
        QVERIFY(!p.outOfDateBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());

        editor.device.unplug();
        editor.settle();
        QCOMPARE(p.ui().connectedLabel->text(), QStringLiteral("TREVASKO NOT CONNECTED"));
        QCOMPARE(p.about().found->text(), QStringLiteral("Not Connected"));
        QVERIFY(!p.firmwareAction()->isEnabled());
        // The last build seen is kept after unplugging, while the label and the about box return
        // to "Not Connected".
        QCOMPARE(p.connectedBuild(), kBuild);
    }

    void anotherBuildOpensTheOutOfDateBox()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        // Build 66 differs from the file's 67, so plugging in opens the box.
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();

        QVERIFY(p.outOfDateBox()->isVisible());
        QVERIFY(editor.isOnTop(p.outOfDateBox()));
        QCOMPARE(p.outOfDate().expected->text(), QStringLiteral("2.1.7 67"));
        QCOMPARE(p.outOfDate().found->text(), QStringLiteral("2.0.0 66"));
        QTest::mouseClick(p.outOfDate().cancel, Qt::LeftButton);
        QVERIFY(!p.outOfDateBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
    }

    void firmwareUpdateRunsToCompletion()
    {
        const QByteArray firmware = firmwareFile(kBuild, kVersion);
        Editor editor(firmware);
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        // The transfer is split into 256-byte pieces, which gives the progress bar many steps.
        editor.services.setSysexChunkSize(256);
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        QVERIFY(p.outOfDateBox()->isVisible());

        QList<int> values;
        QList<bool> menuEnabled;
        // Records each progress value together with whether the menus were enabled at that moment.
        connect(p.progress().progressBar, &QProgressBar::valueChanged, this, [&](int value) {
            values.append(value);
            menuEnabled.append(p.menuBar()->isEnabled());
        });
        // The checks below rely on the whole transfer finishing before the click returns.
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);

        QVERIFY(!values.isEmpty());
        // The final value equals the 3091-byte file size, values never go down, and the menus stay
        // disabled at every step.
        QCOMPARE(values.last(), int(firmware.size()));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(!menuEnabled.contains(true));
        QCOMPARE(p.progress().progressBar->maximum(), int(firmware.size()));
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(p.completeBox()->isVisible());
        QVERIFY(editor.isOnTop(p.completeBox()));
        QVERIFY(p.dimmer()->isVisible());
        // The menus rest while the completion box is up.
        QVERIFY(!p.menuBar()->isEnabled());
        editor.settle();
        // After settling, the device must have received something, either as firmware images or as
        // system-exclusive messages.
        QVERIFY(editor.device.images().size() + editor.device.sysexMessages().size() > 0);

        QTest::mouseClick(p.completeBox()->findChild<QAbstractButton *>("ok"), Qt::LeftButton);
        QVERIFY(!p.completeBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    void progressFollowsTheBytesLeft()
    {
        QByteArray firmware = identityPacket(kBuild, kVersion);
        // The bulk is sized so the whole file is 1000 bytes, which is 909 bytes after the 91-byte
        // identity.
        QByteArray bulk(1000 - firmware.size(), '\0');
        bulk[0] = char(0xF0);
        bulk[bulk.size() - 1] = char(0xF7);
        firmware += bulk;
        Editor editor(firmware);
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QProgressBar *bar = p.progress().progressBar;
        // The box is opened directly and no transfer starts, so the range is set here by hand.
        bar->setRange(0, 1000);
        p.progressBox()->show();

        QList<int> values;
        for (int bytesLeft : {1000, 600}) {
            // The bar shows bytes sent, the maximum minus bytes left. 1000 left gives 0 and 600
            // left gives 400.
            editor.window->slotUpdateFwProgressBar(bytesLeft);
            values << bar->value();
        }
        QVERIFY(p.progressBox()->isVisible());
        QTest::ignoreMessage(QtDebugMsg, "fw update complete;");
        // Zero bytes left sets 1000, logs the completion message and swaps the progress box for
        // the completion box.
        editor.window->slotUpdateFwProgressBar(0);
        values << bar->value();
        QCOMPARE(values, (QList<int>{0, 400, 1000}));
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(p.completeBox()->isVisible());
    }

    void failedFirmwareUpdateClosesTheProgressBox()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        // The failure is set after settling, so the identity query has already been answered.
        // Sending then fails at byte 1000 of 3091.
        editor.services.setSysexFailAtByte(1000);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update failed"));
        // A failed transfer closes every box and enables the menus again.
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(!p.completeBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    void firmwareUpdateFromTheHardwareMenu()
    {
        const QByteArray firmware = firmwareFile(kBuild, kVersion);
        Editor editor(firmware);
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();

        // With the same build, the update box can still be reached from the firmware action.
        p.firmwareAction()->trigger();
        QWidget *updateBox =
            editor.window->findChild<QWidget *>(QStringLiteral("UpdateFirmwareForm"));
        QVERIFY(updateBox->isVisible());
        QVERIFY(editor.isOnTop(updateBox));
        QTest::mouseClick(updateBox->findChild<QAbstractButton *>(QStringLiteral("update")),
                          Qt::LeftButton);
        QVERIFY(!updateBox->isVisible());
        // The transfer also finishes before the click returns here, and the bar reaches the file
        // size.
        QCOMPARE(p.progress().progressBar->value(), int(firmware.size()));
        QVERIFY(p.completeBox()->isVisible());
        QVERIFY(p.dimmer()->isVisible());
    }

    void firmwareUpdateRefusedWithoutDevice()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update refused"));
        // The slot is called directly with no device plugged in. It logs a refusal and opens no
        // progress box.
        editor.window->slotUpdateFirmware();
        QVERIFY(!p.progressBox()->isVisible());
    }

    void updateBoxRefusedAfterUnplugReleasesTheForm()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        p.firmwareAction()->trigger();
        QWidget *updateBox =
            editor.window->findChild<QWidget *>(QStringLiteral("UpdateFirmwareForm"));
        QVERIFY(updateBox->isVisible());

        // The box was opened while the device was there.
        editor.device.unplug();
        editor.settle();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update refused"));
        QTest::mouseClick(updateBox->findChild<QAbstractButton *>(QStringLiteral("update")),
                          Qt::LeftButton);
        QVERIFY(!updateBox->isVisible());
        QVERIFY(!p.progressBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
        // The hit test at Save As's centre finds the button itself, so no overlay was left over
        // the form.
        QCOMPARE(editor.window->centralWidget()->childAt(p.ui().saveas->mapTo(
                     editor.window->centralWidget(), p.ui().saveas->rect().center())),
                 p.ui().saveas);

        // From the out-of-date box the refusal leaves that box up for CANCEL.
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.device.plug();
        editor.settle();
        QVERIFY(p.outOfDateBox()->isVisible());
        editor.device.unplug();
        editor.settle();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update refused"));
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);
        QVERIFY(p.outOfDateBox()->isVisible());
        QVERIFY(p.dimmer()->isVisible());
    }

    void setlistOfAnUnreadableLibraryIsKeptAtStartUp()
    {
        Editor editor;
        const QString library = editor.bundle.presetsPath("hosted_trevaskoadvanced.json");
        const QString setlistPath = editor.bundle.presetsPath("hosted_setlist.json");
        // The JSON is cut off so the library cannot be read, while the setlist file holds valid
        // names.
        const QByteArray broken = "{ \"Preset_000\" : ";
        const QByteArray names = "{ \"0\" : \"Lead\", \"1\" : \"Pad\" }";
        for (const auto &[path, bytes] :
             {std::pair{library, broken}, std::pair{setlistPath, names}}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        editor.start();
        // The unreadable library leaves the menu empty.
        QCOMPARE(editor.probe->ui().presetmenu->count(), 0);
        QFile setlistFile(setlistPath);
        QVERIFY(setlistFile.open(QIODevice::ReadOnly));
        // The setlist file keeps its bytes exactly, and a copy of the library with the
        // ".unreadable" suffix appears beside it.
        QCOMPARE(setlistFile.readAll(), names);
        QVERIFY(QFile::exists(library + ".unreadable"));
    }

    void presetMenuShowsTheSelectedRowInTheAccentColour()
    {
        Editor editor;
        editor.start();
        QComboBox *menu = editor.probe->ui().presetmenu;
        // Selects row 2, so the popup opens with that row selected.
        editor.window->slotSetPresetMenu(2);
        menu->showPopup();
        QAbstractItemView *list = menu->view();
        // The popup must be exposed before its viewport can be grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QImage image = list->viewport()->grab().toImage();
        menu->hidePopup();
        // Right of the short names, where only the row's background shows.
        const auto colourAt = [&](int row) {
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            // Sampling a quarter width right of the centre lands past the text of short names,
            // where only the row background shows.
            return QColor(image.pixel(rect.center().x() + rect.width() / 4, rect.center().y()));
        };
        // The selected row is painted (0, 174, 239), and its neighbour is not.
        QCOMPARE(colourAt(2), QColor(0, 174, 239));
        QVERIFY(colourAt(1) != QColor(0, 174, 239));
    }

    void returnConfirmsAndEscapeCancelsABox()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        const int count = p.ui().presetmenu->count();
        // Each key goes to whatever widget has focus when it is pressed.
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fresh"));
        // Escape closes Save As without saving.
        press(Qt::Key_Escape);
        QVERIFY(!p.saveAsBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count);
        // The field keeps what was typed; Return saves under it.
        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        // Return reopens nothing new: the field kept "Fresh" from before, and Return saves under
        // that name.
        press(Qt::Key_Return);
        QVERIFY(!p.saveAsBox()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count + 1);
        QCOMPARE(p.ui().presetmenu->currentText(), QStringLiteral("Fresh"));

        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        press(Qt::Key_Escape);
        QVERIFY(!p.deleteBox()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count + 1);
        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        // The keypad Enter key confirms the delete just as Return does.
        press(Qt::Key_Enter);
        QVERIFY(!p.deleteBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QCOMPARE(p.ui().presetmenu->count(), count);

        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            // Return and Escape each close the about box and its dimmer.
            editor.window->findChild<QAction *>(QStringLiteral("about"))->trigger();
            QVERIFY(p.aboutBox()->isVisible());
            press(key);
            QVERIFY(!p.aboutBox()->isVisible());
            QVERIFY(!p.dimmer()->isVisible());
        }
    }

    void menusRestWhileABoxIsOpen()
    {
        Editor editor;
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.window.get()));
        const int count = p.library().slotGetNumPresetsInJson();
        // Sends Ctrl+Shift+C to the focus widget, the same shortcut that copies a preset.
        const auto copyPresetKeys = [] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_C,
                            Qt::ControlModifier | Qt::ShiftModifier);
        };

        // Neither the menus nor their shortcuts reach the presets under the
        // delete box.
        QTest::mouseClick(p.ui().deletepreset, Qt::LeftButton);
        QVERIFY(!p.menuBar()->isEnabled());
        // With the delete box open the shortcut copies nothing, so Paste stays disabled.
        copyPresetKeys();
        QVERIFY(!p.pastePreset()->isEnabled());
        QTest::mouseClick(p.deleteForm().cancel, Qt::LeftButton);
        QVERIFY(p.menuBar()->isEnabled());
        // Once the box is closed, the same shortcut copies the preset and enables Paste New.
        copyPresetKeys();
        QVERIFY(p.pasteNewPreset()->isEnabled());

        // About cannot open over SAVE AS.
        QTest::mouseClick(p.ui().saveas, Qt::LeftButton);
        QVERIFY(!p.menuBar()->isEnabled());
        // The last action in the menu bar is taken to be Help.
        QAction *help = p.menuBar()->actions().last();
        QTest::mouseClick(p.menuBar(), Qt::LeftButton, {},
                          p.menuBar()->actionGeometry(help).center());
        // The state is read before hiding, so the menu is closed even when the check below fails
        // and returns early.
        const bool helpOpened = help->menu()->isVisible();
        help->menu()->hide();
        QVERIFY(!helpOpened);
        QTest::mouseClick(p.saveAs().cancel, Qt::LeftButton);
        QVERIFY(p.menuBar()->isEnabled());
        QCOMPARE(p.library().slotGetNumPresetsInJson(), count);
    }

    void withoutAFirmwareFileNoBuildIsOutOfDate()
    {
        Editor editor;
        // There is no firmware file, so build 66 has nothing to be compared with.
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        QCOMPARE(p.ui().connectedLabel->text(), QStringLiteral("TREVASKO CONNECTED"));
        QCOMPARE(p.about().found->text(), QStringLiteral("2.0.0 66"));
        QVERIFY(!p.outOfDateBox()->isVisible());
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    void replugDuringATransferLeavesNoBoxWithoutItsDimmer()
    {
        Editor editor(firmwareFile(kBuild, kVersion));
        editor.device.setQueryReply(identityPacket(66, "2.0.0"));
        // Small pieces at a limited rate keep the transfer running long enough for the replug to
        // happen partway through.
        editor.services.setSysexChunkSize(64);
        editor.services.setSysexBytesPerSecond(20000);
        editor.start();
        MainWindowProbe &p = *editor.probe;
        editor.device.plug();
        editor.settle();
        QVERIFY(p.outOfDateBox()->isVisible());

        // Out and in again quickly, once the transfer is under way.
        bool replugged = false;
        connect(p.progress().progressBar, &QProgressBar::valueChanged, this, [&](int value) {
            // The first value of 0 is skipped, so the replug comes only after some bytes have
            // gone, and only once.
            if (replugged || value == 0)
                return;
            replugged = true;
            editor.device.unplug();
            editor.device.plug();
        });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^WARNING: firmware update failed"));
        QTest::mouseClick(p.outOfDate().update, Qt::LeftButton);
        // Settling lets the failure and the new identity query be handled.
        editor.settle();
        QVERIFY(replugged);
        QVERIFY(!p.progressBox()->isVisible());
        // The device came back with the old build: the box asks again, over
        // its dimmer, with the menus at rest.
        QVERIFY(p.outOfDateBox()->isVisible());
        QVERIFY(p.dimmer()->isVisible());
        QVERIFY(editor.isOnTop(p.outOfDateBox()));
        QVERIFY(!p.menuBar()->isEnabled());
        QTest::mouseClick(p.outOfDate().cancel, Qt::LeftButton);
        QVERIFY(!p.dimmer()->isVisible());
        QVERIFY(p.menuBar()->isEnabled());
    }

    void sendToTrevaskoSendsTwoImages()
    {
        Editor editor;
        editor.device.setQueryReply(identityPacket(kBuild, kVersion));
        editor.start();
        editor.device.plug();
        editor.settle();
        // Dropping the records of start-up traffic means only the images sent below are counted.
        editor.device.clearRecords();
        // Slots 2 and 5 name the presets 3 and 1.
        auto *slot2 = editor.window->findChild<QComboBox *>(QStringLiteral("setlistmenu2"));
        auto *slot5 = editor.window->findChild<QComboBox *>(QStringLiteral("setlistmenu5"));
        QVERIFY(slot2 && slot5);
        // Index 4 names preset 3 and index 2 names preset 1. Only these two slots are entered in
        // the setlist map.
        slot2->setCurrentIndex(4);
        slot5->setCurrentIndex(2);
        QCOMPARE(editor.setlist()->getSetlistMap().size(), 2);

        // Sending to the device must produce exactly one image per filled slot.
        editor.window->slotUpdatePresets();
        editor.settle();
        const QList<SimulatedDevice::Message> images = editor.device.images();
        QCOMPARE(images.size(), 2);
        for (const SimulatedDevice::Message &image : images) {
            // Each image goes to port 1 and is framed by the system-exclusive start and end bytes.
            QCOMPARE(image.port, 1);
            QCOMPARE(quint8(image.bytes.front()), quint8(0xF0));
            QCOMPARE(quint8(image.bytes.back()), quint8(0xF7));
        }
    }
};

// Creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
