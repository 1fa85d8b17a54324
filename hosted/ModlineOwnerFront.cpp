#include "hosted/ModlineOwnerFront.h"

#include "core/SystemNames.h"

ModlineOwnerFront::ModlineOwnerFront(ModlineOwnerEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_keyIndex(engine.keyIndex())
{
    // The rows' fronts first: an engine publishes after its rows.
    for (int m = 0; m < trevasko::kModlineCount; ++m)
        m_rows[m] = new ModlineRowFront(engine.rowModel(m), this);
    connect(&engine, &ModlineOwnerEngine::signalPublished, this, &ModlineOwnerFront::take);
    ModlineOwnerEngine *owner = &engine;
    QMetaObject::invokeMethod(owner, [owner] { owner->publish(); });
}

QString ModlineOwnerFront::mode() const
{
    return m_shown.hosted ? QString(trevasko::kHostedMode) : QString(trevasko::kStandaloneMode);
}

void ModlineOwnerFront::editHeader(const QString &field, const QVariant &value)
{
    ModlineOwnerEngine *engine = &m_engine;
    QMetaObject::invokeMethod(engine, [engine, field, value] { engine->editHeader(field, value); });
}

void ModlineOwnerFront::reapplyDisplaySettings()
{
    ModlineOwnerEngine *engine = &m_engine;
    QMetaObject::invokeMethod(engine, [engine] { engine->reapplyDisplaySettings(); });
}

void ModlineOwnerFront::take(const ModlineOwnerEngine::Shown &shown,
                             ModlineOwnerEngine::Change change)
{
    using Change = ModlineOwnerEngine::Change;
    const bool first = !m_taken;
    m_taken = true;
    m_shown = shown;
    // What another front asked for is what this one holds, unless it is the
    // first this one hears.
    const bool asked = first && change == Change::Asked;
    if (change == Change::Mode || asked)
        emit signalModeChanged();
    if (change == Change::Recall || (asked && shown.recalled))
        emit signalRecalled();
    if (change == Change::HeaderEdit)
        emit signalHeaderTaken();
}
