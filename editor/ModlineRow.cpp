#include "editor/ModlineRow.h"

#include "core/SystemNames.h"
#include "editor/ModlinePreview.h"

#include <QLabel>

ModlineRow::ModlineRow(ModlineRowModel &model, const EngineServices &services, QWidget *parent)
    : QWidget(parent)
    , m_modlineIndex(model.modlineIndex())
    , m_entryPrefix(model.entryPrefix())
    , m_services(services)
    , m_formHost(new QWidget(this))
    , m_model(model)
    , m_chain(model.chain())
{}

ModlineRow::~ModlineRow()
{
    delete m_preview;
}

void ModlineRow::attachForm(Ui_modlineFormBase &form,
                            const ModlineWidgets::Variant &variant,
                            QSize size)
{
    m_form = &form;
    setFixedSize(size);
    move(kX, kFirstY + kPitch * m_modlineIndex);

    // The number the user sees is drawn in the enable switch's images; the
    // label lies below the row.
    if (auto *number = m_formHost->findChild<QLabel *>(QStringLiteral("instanceLabel")))
        number->setText(QString::number((m_modlineIndex + 1) % 10));

    m_widgets = std::make_unique<ModlineWidgets>(m_formHost, variant);
    form.onOutputPartBuilt = [this] { adoptOutputParts(); };
    m_widgets->deviceViews->setCurrentIndex(0);
    m_widgets->deviceViewLabels->setCurrentIndex(0);
    m_widgets->raw->setValue(0);
    // The forms are built with the row's number; a form built otherwise
    // gets the row's switch here.
    const QString enableSheet = StyleSheets::shared().modlineEnableSheets.value(m_modlineIndex);
    if (m_widgets->enable->styleSheet() != enableSheet)
        m_widgets->enable->setStyleSheet(enableSheet);

    m_widgets->show(m_model.chosen(), m_model.menus());
    m_preview = new ModlinePreview(this, m_chain, *m_widgets, m_services);
}

bool ModlineRow::isHosted() const
{
    return m_mode == trevasko::kHostedMode;
}

const ModlineWidgets &ModlineRow::widgets()
{
    m_form->buildEveryOutputPart();
    return *m_widgets;
}

void ModlineRow::adoptOutputParts()
{
    m_widgets->adoptOutputParts();
    if (m_editsConnected)
        m_widgets->connectEdits(this, &ModlineRow::slotValueChanged, isHosted());
    emit signalOutputPartBuilt();
}

void ModlineRow::slotConnectElements()
{
    m_editsConnected = true;
    m_widgets->connectEdits(this, &ModlineRow::slotValueChanged, isHosted());
    if (!m_lifetimeConnected) {
        m_lifetimeConnected = true;
        m_widgets->connectLifetime(this, &ModlineRow::slotRawResult);
    }
}

void ModlineRow::slotDisconnectElements()
{
    m_editsConnected = false;
    m_widgets->disconnectEdits(this, &ModlineRow::slotValueChanged);
}

void ModlineRow::slotValueChanged()
{
    QObject *changed = sender();
    const QString field = changed ? m_widgets->fieldOf(changed) : QString();
    if (!field.isEmpty()) {
        if (changed == m_widgets->destination)
            slotRecallDestinationMenu();
        emit signalStoreValue(entryName(field), m_widgets->valueOf(changed), -1);
    }
    emit signalCheckSavedState();
    slotStreamSourceData();
    announceRowSettings();
}

void ModlineRow::slotRecallDestinationMenu()
{
    m_widgets->showDestinationPage();
}

void ModlineRow::showModel()
{
    slotDisconnectElements();
    m_widgets->show(m_model.chosen(), m_model.menus());
    slotConnectElements();
}

void ModlineRow::slotSetMode(const QString &m)
{
    m_model.setMode(m);
    m_mode = m;
    m_widgets->setHostedWidgetsEnabled(isHosted());
}

// The model decides what a refill keeps; the row shows what it decided.
void ModlineRow::refillMenus(const QStringList &source,
                             const QStringList &dest,
                             const QStringList &table)
{
    m_model.setMenus(source, dest, table);
    showModel();
}

void ModlineRow::refillPortMenus(const QMap<QString, MIDIEndpointRef> &ports)
{
    m_model.setPorts(ports.keys());
    showModel();
}

void ModlineRow::slotDeleteModline(int num, bool disable)
{
    if (num != m_modlineIndex + 1 || m_modlineIndex < 2)
        return;
    m_widgets->enable->setChecked(disable);
    emit signalStoreValue(entryName(QStringLiteral("enable")), disable, -1);
    emit signalCheckSavedState();
    slotStreamSourceData();
}

void ModlineRow::slotStreamSourceData()
{
    m_model.edit(m_widgets->chosenSettings());
}

void ModlineRow::slotSetTransformValues()
{
    m_chain.setTransformValues(m_widgets->transformValues());
}

void ModlineRow::slotRawResult()
{
    QObject *changed = sender();
    if (changed == m_widgets->raw || changed == m_widgets->gain || changed == m_widgets->offset)
        m_widgets->showResultPreview();
}

void ModlineRow::slotDisplayVars()
{
    m_widgets->outputvalue->setValue(m_chain.outputValue());
}

void ModlineRow::slotTransformSource(int val, int modlineNum, const QString &source)
{
    m_chain.slotTransformSource(val, modlineNum, source);
}

void ModlineRow::slotStateRecallToggle(int modlineNum, bool state)
{
    m_chain.slotStateRecallToggle(modlineNum, state);
}
