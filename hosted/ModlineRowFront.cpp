#include "hosted/ModlineRowFront.h"

ModlineRowFront::ModlineRowFront(ModlineRowModel &model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_keyIndex(model.chain().keyIndex())
    , m_modlineIndex(model.modlineIndex())
    , m_entryPrefix(model.entryPrefix())
    , m_previewValues(model.chain().previewValues())
{
    connect(&model, &ModlineRowModel::signalPublished, this, &ModlineRowFront::take);
    ModlineRowModel *engineModel = &model;
    QMetaObject::invokeMethod(engineModel, [engineModel] { engineModel->publish(); });
}

ModlineSettings ModlineRowFront::shownSettings() const
{
    return PresetSettingsReader::shownSettings(m_shown.chosen.settings, m_shown.menus);
}

void ModlineRowFront::edit(const QString &field, const QVariant &value)
{
    ModlineRowModel *model = &m_model;
    QMetaObject::invokeMethod(model, [model, field, value] { model->edit(field, value); });
}

void ModlineRowFront::refresh()
{
    ModlineRowModel *model = &m_model;
    QMetaObject::invokeMethod(model, [model] { model->refresh(); });
}

void ModlineRowFront::take(const ModlineRowModel::Shown &shown, ModlineRowModel::Change change)
{
    using Change = ModlineRowModel::Change;
    const bool first = !m_taken;
    m_taken = true;
    m_shown = shown;
    // An edit the view made shows already; what another front asked for is
    // what this one holds, unless it is the first this one hears.
    if (change == Change::Mode || (first && change == Change::Asked))
        emit signalModeChanged();
    if (change == Change::Shown || (first && change == Change::Asked))
        emit signalShownChanged();
}
