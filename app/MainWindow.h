#pragma once

#include "app/ScrollEventFilter.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QStringList>
#include <QVariantMap>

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
    explicit MainWindow(QWidget *parent = nullptr);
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

    void slotRecallPreset(QVariantMap preset, QVariantMap jsonMasterMapCopy);
    void slotValueChanged();
    void slotDisplaySaveState(bool dirty);
    void slotSelectedKey(int selectedKey);

    void slotInitMenuBar();
    void slotOpenDoc();

    void slotConnected(bool connected);
    void slotReceiveVersions(int connected, QString connectedVersion, int embedded,
                             QString embeddedVersion);
    void slotUpdateFwProgressBar(int bytesLeft);

private:
    void placeOverlayBoxes();
    void takeAwayContextMenusAndFocusRects();
    void installScrollFilter();
    void openOverlay(QWidget *box);
    void closeOverlay(QWidget *box);
    int firmwareLength() const;

    ScrollEventFilter scrollFilter;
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

    QString connectedVersionText = QStringLiteral("Not Connected");
    int connectedBuild = -1;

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
