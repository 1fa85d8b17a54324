#pragma once

#include <QObject>
#include <QString>

class OverlayBoxes;
class SysExComposer;

// The device's firmware as the user meets it: the build the device runs
// against the one the program carries (the about box), the box that offers
// an update when they differ, and the update itself with its progress. An
// update needs a usable firmware file and a connected device, and never
// starts twice.
class FirmwareFlow : public QObject
{
    Q_OBJECT
public:
    FirmwareFlow(SysExComposer &composer, OverlayBoxes &boxes, QObject *parent = nullptr);

    // The firmware file was found and names a build: only then can the
    // device be updated from it.
    bool firmwareAvailable() const;
    bool deviceConnected() const { return m_deviceConnected; }
    QString connectedVersionText() const { return m_connectedVersionText; }
    int connectedBuild() const { return m_connectedBuild; }
    bool isUpdating() const { return m_updating; }

    // Whether the device answered since it was last reported missing.
    void setDeviceConnected(bool connected);
    // What the device reported of its firmware.
    void setConnectedVersion(int build, const QString &version);
    // Opens the out-of-date box when the device runs another build than
    // the program carries; without a firmware file nothing is compared.
    void offerUpdate(int connected,
                     const QString &connectedVersion,
                     int embedded,
                     const QString &embeddedVersion);

public slots:
    // Sends the firmware file with the progress box up; returns once the
    // transfer has ended.
    void slotUpdate();
    void slotShowProgress(int bytesLeft);
    void slotTransferFailed();

signals:
    // Whether the Hardware menu's update item can be used.
    void signalUpdateAvailable(bool available);
    // Nothing else may reach the device while its firmware is replaced.
    void signalUpdating(bool updating);

private:
    int firmwareLength() const;

    SysExComposer &m_composer;
    OverlayBoxes &m_boxes;
    QString m_connectedVersionText = QStringLiteral("Not Connected");
    int m_connectedBuild = -1;
    bool m_deviceConnected = false;
    // The transfer waits for the device while events are processed; a
    // second click meanwhile is ignored.
    bool m_updating = false;
};
