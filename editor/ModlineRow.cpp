/*
 * Implements the behaviour shared by key and nav rows. The constructor ties the row to a front
 * whose shown-settings and mode signals redraw it. attachForm must run once the subclass has built
 * its form; until then m_widgets is null and showModel and showMode do nothing. Edits go from
 * slotValueChanged into the front. Redraws disconnect edits first, so values shown from the model
 * are never written back.
 */
#include "editor/ModlineRow.h"

#include "core/SystemNames.h"
#include "editor/ModlinePreview.h"

#include <QLabel>

ModlineRow::ModlineRow(ModlineRowFront &front, const EngineServices &services, QWidget *parent)
    : QWidget(parent)
    , m_modlineIndex(front.modlineIndex())
    , m_entryPrefix(front.entryPrefix())
    , m_services(services)
    , m_formHost(new QWidget(this))
    , m_front(front)
{
    connect(&front, &ModlineRowFront::signalShownChanged, this, &ModlineRow::showModel);
    connect(&front, &ModlineRowFront::signalModeChanged, this, &ModlineRow::showMode);
}

ModlineRow::ModlineRow(ModlineRowModel &model, const EngineServices &services, QWidget *parent)
    : ModlineRow(*new ModlineRowFront(model), services, parent)
{
    // The row becomes the front's Qt parent, so the front made by the delegating constructor is
    // deleted with the row.
    m_front.setParent(this);
}

ModlineRow::~ModlineRow()
{
    // The preview is deleted here, before the QObject base deletes its children, so its destructor
    // clears the asked flag while this row's members still exist.
    delete m_preview;
}

void ModlineRow::attachForm(Ui_modlineFormBase &form,
                            const ModlineWidgets::Variant &variant,
                            QSize size)
{
    m_form = &form;
    setFixedSize(size);
    // Rows stack by index: row 2 sits at y = 98 + 47 * 2 = 192.
    move(kX, kFirstY + kPitch * m_modlineIndex);

    // The number the user sees is drawn in the enable switch's images; the
    // label lies below the row.
    if (auto *number = m_formHost->findChild<QLabel *>(QStringLiteral("instanceLabel")))
        number->setText(QString::number((m_modlineIndex + 1) % 10));

    m_widgets = std::make_unique<ModlineWidgets>(form, m_formHost, variant);
    form.setOnOutputPartBuilt([this] { adoptOutputParts(); });
    form.deviceViews->setCurrentIndex(0);
    form.deviceViewLabels->setCurrentIndex(0);
    form.raw->setValue(0);
    // The forms are built with the row's number; a form built otherwise
    // gets the row's switch here.
    const QString enableSheet = StyleSheets::shared().modlineEnableSheets.value(m_modlineIndex);
    // The sheet is set only when it differs, so a form built with this row's own sheet is not
    // restyled.
    if (form.enable->styleSheet() != enableSheet)
        form.enable->setStyleSheet(enableSheet);

    m_widgets->show(m_front.chosen(), m_front.menus());
    showMode();
    // The preview is made last, once the widgets show the model's values.
    m_preview = new ModlinePreview(this, m_front, *m_widgets, m_services);
}

bool ModlineRow::isHosted() const
{
    return m_front.isHosted();
}

QString ModlineRow::mode() const
{
    return isHosted() ? QString(trevasko::kHostedMode) : QString(trevasko::kStandaloneMode);
}

const ModlineWidgets &ModlineRow::widgets()
{
    // Builds every lazily made value page, so callers see all of its widgets.
    m_form->buildEveryOutputPart();
    return *m_widgets;
}

const Ui_modlineFormBase &ModlineRow::formBase()
{
    m_form->buildEveryOutputPart();
    return *m_form;
}

void ModlineRow::adoptOutputParts()
{
    m_widgets->adoptOutputParts(m_front.chosen(), m_front.menus());
    // A page built while edits are disconnected stays disconnected until slotConnectElements
    // connects everything.
    if (m_editsConnected)
        m_widgets->connectEdits(this, &ModlineRow::slotValueChanged, isHosted());
    emit signalOutputPartBuilt();
}

void ModlineRow::slotConnectElements()
{
    m_editsConnected = true;
    m_widgets->connectEdits(this, &ModlineRow::slotValueChanged, isHosted());
    // The lifetime connection is made once; disconnecting edits leaves it, so connecting it again
    // would duplicate it.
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
    // Without a sender, or for a widget that maps to no field, nothing is stored.
    if (field.isEmpty())
        return;
    if (changed == m_form->destination)
        slotRecallDestinationMenu();
    m_widgets->showSharedField(changed);
    m_front.edit(field, m_widgets->valueOf(changed));
}

void ModlineRow::slotRecallDestinationMenu()
{
    m_widgets->showDestinationPage();
}

void ModlineRow::showModel()
{
    if (!m_widgets)
        return;
    slotDisconnectElements();
    m_widgets->show(m_front.chosen(), m_front.menus());
    slotConnectElements();
}

void ModlineRow::showMode()
{
    if (m_widgets)
        m_widgets->setHostedWidgetsEnabled(isHosted());
}

void ModlineRow::slotDeleteModline(int num, bool disable)
{
    // num is 1-based: row index 2 answers num 3, and rows 0 and 1 never act.
    if (num != m_modlineIndex + 1 || m_modlineIndex < 2)
        return;
    m_form->enable->setChecked(disable);
    m_front.edit(QStringLiteral("enable"), disable);
}

void ModlineRow::slotStreamSourceData()
{
    m_front.refresh();
}

void ModlineRow::slotRawResult()
{
    QObject *changed = sender();
    if (m_widgets->isPreviewInput(changed))
        m_widgets->showResultPreview();
}

void ModlineRow::slotDisplayVars()
{
    m_widgets->showOutputValue(m_front.previewValues().output.load(std::memory_order_relaxed));
}
