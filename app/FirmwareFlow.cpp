#include "app/FirmwareFlow.h"

#include "app/AppLog.h"
#include "app/BoxForms.h"
#include "app/OverlayBoxes.h"
#include "device/SysExComposer.h"

#include <QApplication>
#include <QDebug>

FirmwareFlow::FirmwareFlow(SysExComposer &composer, OverlayBoxes &boxes, QObject *parent)
    : QObject(parent)
    , m_composer(composer)
    , m_boxes(boxes)
{
    // Without a firmware file there is no build to show, only that it is missing.
    const bool found = composer.embeddedBuild() >= 0;
    m_boxes.aboutForm().expected->setText(
        found
            ? QStringLiteral("%1 %2").arg(composer.embeddedVersion()).arg(composer.embeddedBuild())
            : QStringLiteral("Not Found"));
    // Without a usable firmware file there is nothing to update from.
    m_boxes.firmwareOutOfDateForm().update->setEnabled(firmwareAvailable());

    Ui_FwoodDialog &outOfDate = m_boxes.firmwareOutOfDateForm();
    connect(outOfDate.cancel, &QPushButton::clicked, this,
            [this] { m_boxes.close(m_boxes.firmwareOutOfDateBox()); });
    connect(outOfDate.update, &QPushButton::clicked, this, &FirmwareFlow::slotUpdate);
    Ui_UpdateFirmwareForm &update = m_boxes.firmwareUpdateForm();
    connect(update.cancel, &QPushButton::clicked, this,
            [this] { m_boxes.close(m_boxes.firmwareUpdateBox()); });
    connect(update.update, &QPushButton::clicked, this, [this] {
        m_boxes.firmwareUpdateBox()->close();
        slotUpdate();
    });
    connect(m_boxes.firmwareCompleteForm().ok, &QPushButton::clicked, this,
            [this] { m_boxes.close(m_boxes.firmwareCompleteBox()); });
}

bool FirmwareFlow::firmwareAvailable() const
{
    return m_composer.hasFirmware();
}

int FirmwareFlow::firmwareLength() const
{
    return m_composer.firmwareLength();
}

void FirmwareFlow::setDeviceConnected(bool connected)
{
    m_deviceConnected = connected;
    m_boxes.aboutForm().found->setText(
        connected ? QStringLiteral("%1 %2").arg(m_connectedVersionText).arg(m_connectedBuild)
                  : QStringLiteral("Not Connected"));
    emit signalUpdateAvailable(connected && firmwareAvailable());
}

void FirmwareFlow::setConnectedVersion(int build, const QString &version)
{
    m_connectedVersionText = version;
    m_connectedBuild = build;
    m_boxes.aboutForm().found->setText(
        QStringLiteral("%1 %2").arg(m_connectedVersionText).arg(m_connectedBuild));
}

void FirmwareFlow::offerUpdate(int connected,
                               const QString &connectedVersion,
                               int embedded,
                               const QString &embeddedVersion)
{
    if (connected == embedded)
        return;
    // Without a firmware file there is nothing to compare with: the device's
    // build is shown in the about box and nothing is claimed of it.
    if (!firmwareAvailable())
        return;
    Ui_FwoodDialog &outOfDate = m_boxes.firmwareOutOfDateForm();
    outOfDate.expected->setText(QStringLiteral("%1 %2").arg(embeddedVersion).arg(embedded));
    outOfDate.found->setText(QStringLiteral("%1 %2").arg(connectedVersion).arg(connected));
    m_boxes.open(m_boxes.firmwareOutOfDateBox());
}

void FirmwareFlow::slotUpdate()
{
    if (m_updating)
        return;
    // The update box has closed itself before asking, the out-of-date box
    // stays open for its CANCEL; the dimmer goes with whatever is open.
    if (!firmwareAvailable()) {
        qCWarning(lcApp).noquote() << "WARNING: no firmware file to update from";
        return;
    }
    if (!m_deviceConnected) {
        qCWarning(lcApp).noquote() << "WARNING: firmware update refused: no Trevasko connected";
        return;
    }
    m_updating = true;
    emit signalUpdating(true);

    // The progress box opens before the out-of-date box goes, so the dimmer
    // does not flicker off in between.
    QWidget *progressBox = m_boxes.firmwareProgressBox();
    m_boxes.open(progressBox);
    m_boxes.firmwareOutOfDateBox()->hide();
    QApplication::processEvents();
    QProgressBar *bar = m_boxes.firmwareProgressForm().progressBar;
    bar->setMinimum(0);
    QApplication::processEvents();
    bar->setMaximum(firmwareLength());
    bar->setValue(0);
    QApplication::processEvents();

    m_composer.slotUpdateFirmware();

    // A transfer that ended without the completion box leaves no progress
    // box behind.
    if (progressBox->isVisible())
        progressBox->close();
    emit signalUpdating(false);
    m_updating = false;
}

void FirmwareFlow::slotShowProgress(int bytesLeft)
{
    QProgressBar *bar = m_boxes.firmwareProgressForm().progressBar;
    if (bytesLeft != 0) {
        bar->setValue(firmwareLength() - bytesLeft);
        return;
    }
    bar->setValue(firmwareLength());
    m_boxes.firmwareProgressBox()->close();
    m_boxes.open(m_boxes.firmwareCompleteBox());
    qCDebug(lcApp).noquote() << "fw update complete;";
}

void FirmwareFlow::slotTransferFailed()
{
    qCWarning(lcApp).noquote()
        << "WARNING: firmware update failed: the Trevasko did not take the whole "
           "file";
    // Only the progress box goes: a box opened meanwhile (the device came
    // back and still runs another build) stays, over its dimmer.
    m_boxes.firmwareProgressBox()->close();
}
