#pragma once

#include <QMenuBar>

class QAction;

// The window's menus: File (preset export and import, quit), Edit (the preset and
// key clipboard), Hardware (firmware update) and Help. It only holds the
// items; the window connects them.
class MainMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit MainMenuBar(QWidget *parent = nullptr);

    QAction *exportPreset() const { return m_exportPreset; }
    QAction *importPreset() const { return m_importPreset; }
    QAction *quit() const { return m_quit; }
    QAction *copyPreset() const { return m_copyPreset; }
    QAction *pastePreset() const { return m_pastePreset; }
    QAction *pasteNewPreset() const { return m_pasteNewPreset; }
    QAction *copyKey() const { return m_copyKey; }
    QAction *pasteKey() const { return m_pasteKey; }
    QAction *updateFirmware() const { return m_updateFirmware; }
    QAction *about() const { return m_about; }
    QAction *documentation() const { return m_documentation; }

    // Pasting becomes possible once something was copied, and stays so.
    void updatePasteAvailability(bool presetCopied, bool keyCopied);

public slots:
    // While a box is open over the form, or the device's firmware is being
    // replaced, the menus rest: the bar is disabled (and drawn so) and no
    // item's shortcut fires. Each item keeps its own enabled state
    // meanwhile.
    void slotBoxOpen(bool open);
    void slotTransferring(bool transferring);
    // The program has no preset yet: the menus rest likewise.
    void slotStartingUp(bool starting);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool resting() const { return m_boxOpen || m_transferring || m_startingUp; }
    void followRest();

    QAction *m_exportPreset;
    QAction *m_importPreset;
    QAction *m_quit;
    QAction *m_copyPreset;
    QAction *m_pastePreset;
    QAction *m_pasteNewPreset;
    QAction *m_copyKey;
    QAction *m_pasteKey;
    QAction *m_updateFirmware;
    QAction *m_about;
    QAction *m_documentation;
    bool m_boxOpen = false;
    bool m_transferring = false;
    bool m_startingUp = false;
};
