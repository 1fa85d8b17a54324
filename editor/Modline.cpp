#include "editor/Modline.h"

#include "core/SystemNames.h"
#include "editor/ModlinePreview.h"
#include "editor/WidgetValues.h"

Modline::Modline(int keyIndex, int modlineIndex, const EngineServices &services, QWidget *parent)
    : QWidget(parent)
    , m_keyIndex(keyIndex)
    , m_modlineIndex(modlineIndex)
    , m_formHost(new QWidget(this))
    , m_chain(keyIndex, modlineIndex, ModlineChain::Options::keyRow(), services)
{
    setObjectName(QStringLiteral("%1_Key_%2_Modline").arg(keyIndex + 1).arg(modlineIndex + 1));
    m_form.setupUi(m_formHost);
    setFixedSize(Ui_modlineForm::kWidth, Ui_modlineForm::kHeight);
    move(kX, kFirstY + kPitch * modlineIndex);

    m_form.instanceLabel->setText(QString::number(modlineIndex + 1));
    m_form.deviceViews->setCurrentIndex(0);
    m_form.deviceViewLabels->setCurrentIndex(0);
    m_form.raw->setValue(0);
    m_form.enable->setStyleSheet(m_sheets.modlineEnableSheets.value(modlineIndex));

    m_widgets = std::make_unique<ModlineWidgets>(m_formHost, ModlineWidgets::Variant::keyRow());
    m_chain.setLiveFields(m_widgets.get());
    m_preview = new ModlinePreview(this, m_chain, *m_widgets, services);
}

Modline::~Modline()
{
    // The chain may still be asked for message fields by a slew step or a
    // delayed value; it must not reach the widgets once they are gone.
    m_chain.setLiveFields(nullptr);
    delete m_preview;
}

QString Modline::entryName(const QString &field) const
{
    return QStringLiteral("key%1_modline%2_").arg(m_keyIndex + 1).arg(m_modlineIndex + 1) + field;
}

bool Modline::isHosted() const
{
    return m_mode == trevasko::kHostedMode;
}

void Modline::slotConnectElements()
{
    m_widgets->connectEdits(this, &Modline::slotValueChanged, isHosted());
    if (!m_lifetimeConnected) {
        m_lifetimeConnected = true;
        m_widgets->connectLifetime(this, &Modline::slotRawResult);
    }
}

void Modline::slotDisconnectElements()
{
    m_widgets->disconnectEdits(this, &Modline::slotValueChanged);
}

void Modline::slotValueChanged()
{
    QObject *changed = sender();
    const QString field = changed ? m_widgets->fieldOf(changed) : QString();
    if (!field.isEmpty()) {
        if (changed == m_form.destination)
            slotRecallDestinationMenu();
        emit signalStoreValue(entryName(field),
                              WidgetValues::stored(static_cast<QWidget *>(changed)), -1);
    }
    emit signalCheckSavedState();
    slotStreamSourceData();
    announceLedModes();
}

void Modline::announceLedModes()
{
    emit hosted_signalSetLEDMode(m_modlineIndex, m_form.ledgreen->currentText(),
                                 m_form.ledred->currentText());
}

void Modline::slotRecallDestinationMenu()
{
    m_widgets->showDestinationPage();
}

void Modline::slotRecallPreset(const QVariantMap &preset, const QVariantMap &)
{
    slotDisconnectElements();
    m_widgets->recall(preset, entryName(QString()), isHosted());
    slotRecallDestinationMenu();
    slotConnectElements();
    slotStreamSourceData();
    announceLedModes();
    if (isHosted())
        fireInitValue();
}

void Modline::fireInitValue()
{
    const QString initMode = m_form.initmode->currentText();
    if (initMode == QLatin1String("Once") && !m_chain.initDone()) {
        m_chain.setInitDone(true);
        m_chain.slotTransformSource(m_form.initvalue->value(), m_modlineIndex,
                                    QStringLiteral("Init"));
    } else if (initMode == QLatin1String("Always")) {
        m_chain.slotTransformSource(m_form.initvalue->value(), m_modlineIndex,
                                    QStringLiteral("Init"));
    }
}

void Modline::slotSetMode(const QString &m)
{
    m_mode = m;
    m_widgets->setHostedWidgetsEnabled(isHosted());
}

void Modline::slotPopulateMenus(const QStringList &source,
                                const QStringList &dest,
                                const QStringList &table)
{
    m_widgets->populateMenus(source, dest, table);
}

void Modline::hosted_slotPopulateDeviceMenu(const QMap<QString, MIDIEndpointRef> &externalDevices)
{
    m_widgets->populatePortMenus(externalDevices);
}

void Modline::slotDeleteModline(int num, bool disable)
{
    // Rows 1 and 2 are always shown.
    if (num != m_modlineIndex + 1 || m_modlineIndex < 2)
        return;
    m_form.enable->setChecked(disable);
    emit signalStoreValue(entryName(QStringLiteral("enable")), disable, -1);
    emit signalCheckSavedState();
    slotStreamSourceData();
}

void Modline::slotStreamSourceData()
{
    if (!isHosted())
        return;
    m_chain.refresh(m_widgets->transformValues());
}

void Modline::slotSetTransformValues()
{
    m_chain.setTransformValues(m_widgets->transformValues());
}

void Modline::slotRawResult()
{
    QObject *changed = sender();
    if (changed == m_form.raw || changed == m_form.gain || changed == m_form.offset)
        m_widgets->showResultPreview();
}

void Modline::slotDisplayVars()
{
    m_form.outputvalue->setValue(m_chain.outputValue());
}

void Modline::slotTransformSource(int val, int modlineNum, const QString &source)
{
    m_chain.slotTransformSource(val, modlineNum, source);
}

void Modline::slotCounterReturn(int i)
{
    m_chain.slotCounterReturn(i);
}

void Modline::slotStateRecallToggle(int modlineNum, bool state)
{
    m_chain.slotStateRecallToggle(modlineNum, state);
}
