#pragma once

#include "app/OverlayFocusTrap.h"
#include "app/ScrollEventFilter.h"
#include "device/midi/MidiTypes.h"

#include <QAction>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QStringList>
#include <QVariantMap>

class CopyPasteHandler;
class MidiDeviceManager;
class MidiParse;
class MidiServices;
class PresetInterface;
class Setlist;
class SysExComposer;
struct EngineServices;

class Ui_MainWindow;
class Ui_saveAsDialogForm;
class Ui_deleteDialogForm;
class Ui_AboutForm;
class Ui_FwoodDialog;
class Ui_FwProgressForm;
class Ui_FwUpdateCompleteForm;
class Ui_UpdateFirmwareForm;

// The editor's one window and the composition root: it creates and owns
// every long-lived object, wires them together once, and shows the preset
// controls, the connection state and the overlay boxes.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The MIDI services and the engine's clock and worker hosting must
    // outlive the window. main() passes the system's; tests pass an
    // in-process MIDI world, a manual clock and inline hosting, so a window
    // with every key stays deterministic and single-threaded.
    MainWindow(MidiServices &midi, const EngineServices &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Where "Documentation..." leads: the README that travels in the bundle,
    // relative to the contents folder.
    static const char *const kDocumentationFile;

signals:
    void signalStoreValue(QString name, QVariant value, int presetNum);
    void signalCheckSavedState();
    void signalSetPresetNameInKeys(QString presetName);
    void signalSelectedKeyOutline(int selectedKey, bool outlined);
    void signalSaveAs(QString presetName);

public slots:
    void slotConnectInterfaces();
    void slotConnectElements();
    void slotDisconnectElements();
    void slotPopulateSourceDestLists();

    void slotSetMode();
    void slotPopulateDeviceMenus(QMap<QString, MIDIEndpointRef> externalDevices);

    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotValueChanged();
    void slotPopulatePresetMenu();
    void slotSetPresetMenu(int presetNum);
    void slotRecallPresetFromSetlist(QString presetName);
    void slotDisplaySaveState(bool dirty);
    void slotSelectedKey(int selectedKey);

    void slotInitMenuBar();
    void slotUpdatePasteAvailability();
    void slotOpenDoc();

    void slotConnected(bool connected);
    void slotReceiveVersions(int connected,
                             QString connectedVersion,
                             int embedded,
                             QString embeddedVersion);
    void slotUpdateFirmware();
    void slotUpdateFwProgressBar(int bytesLeft);

    void slotSaveAs();
    void slotUpdatePresets();

private:
    void placeOverlayBoxes();
    void takeAwayContextMenusAndFocusRects();
    void installScrollFilter();
    void openOverlay(QWidget *box);
    void closeOverlay(QWidget *box);
    void firmwareTransferFailed();
    void releaseDimmerAfterRefusedUpdate();
    // The firmware file was found and names a build: only then can the
    // device be updated from it.
    bool firmwareAvailable() const;
    int firmwareLength() const;

    SysExComposer *composer = nullptr;
    PresetInterface *presetLibrary = nullptr;
    MidiDeviceManager *deviceManager = nullptr;
    CopyPasteHandler *clipboard = nullptr;
    MidiParse *sensorParser = nullptr;
    ScrollEventFilter scrollFilter;
    OverlayFocusTrap overlayFocusTrap;
    QString mode;

    QStringList standaloneDestinations;
    QStringList standaloneKeySources;
    QStringList standaloneTables;
    QStringList hostedDestinations;
    QStringList hostedKeySources;
    QStringList hostedKeyTables;
    QStringList standaloneNavSources;
    QStringList hostedNavSources;
    QStringList hostedNavTables;

    QWidget *dimOverlay = nullptr;
    QWidget *saveAsBox = nullptr;
    QWidget *deleteBox = nullptr;
    QWidget *firmwareOutOfDateBox = nullptr;
    QWidget *firmwareProgressBox = nullptr;
    QWidget *firmwareCompleteBox = nullptr;
    QWidget *firmwareUpdateBox = nullptr;
    QWidget *aboutBox = nullptr;

    QMenuBar *menuBar = nullptr;
    QAction *firmwareAction = nullptr;
    QAction *copyPresetAction = nullptr;
    QAction *pastePresetAction = nullptr;
    QAction *pasteNewPresetAction = nullptr;
    QAction *copyKeyAction = nullptr;
    QAction *pasteKeyAction = nullptr;

    Setlist *setlist = nullptr;

    QString connectedVersionText = QStringLiteral("Not Connected");
    int connectedBuild = -1;
    // Whether the device answered since it was last reported missing.
    bool deviceConnected = false;
    // A firmware transfer or an image send is under way; both wait for the
    // device while events are processed, and neither may start twice.
    bool firmwareUpdating = false;
    bool sendingImages = false;

    Ui_MainWindow *ui = nullptr;
    Ui_saveAsDialogForm *saveAsForm = nullptr;
    Ui_deleteDialogForm *deleteForm = nullptr;
    Ui_AboutForm *aboutForm = nullptr;
    Ui_FwoodDialog *firmwareOutOfDateForm = nullptr;
    Ui_FwProgressForm *firmwareProgressForm = nullptr;
    Ui_FwUpdateCompleteForm *firmwareCompleteForm = nullptr;
    Ui_UpdateFirmwareForm *firmwareUpdateForm = nullptr;

    friend class MainWindowProbe;
};
