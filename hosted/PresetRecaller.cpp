/*
 * Carries out every preset recall on the engine thread: the window's recalls, the nav pad's
 * setlist steps and the recall again after the rows' ports change. The published presets and
 * setlist arrive through their slots and are kept as copies, so a step reads only what is already
 * held here. The slots share m_current, m_position and m_request. A step closes the engine's edit
 * gate until slotFollowed hands back the step's serial, and a window recall opens the gate again.
 */
#include "hosted/PresetRecaller.h"

#include "core/GuiThread.h"
#include "hosted/HostedEngine.h"
#include "hosted/HostedLog.h"

#include <QDebug>

PresetRecaller::PresetRecaller(HostedEngine &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{}

void PresetRecaller::slotSetPresets(const PublishedPresets &presets)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_presets = presets;
}

void PresetRecaller::slotSetSetlist(const SetlistStepping &stepping)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_setlist = stepping;
}

void PresetRecaller::slotRecallPreset(int presetNum, const QVariantMap &preset, quint64 request)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_current = presetNum;
    m_request = request;
    // The gate opens before the recall, so the window's edits from now on play in the preset it
    // asked for, even after a step it never followed.
    m_engine.editGate().open();
    m_engine.recallPreset(preset);
}

void PresetRecaller::slotStep(bool next)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // The signal goes out even when step() reaches no slot (-1), so the setlist's position follows
    // every step.
    m_position = m_setlist.step(m_position, next);
    emit signalSetlistStepped(m_position);
    if (m_position < 0)
        return;
    const QString name = m_setlist.listed[size_t(m_position)];
    const int number = m_presets.indexOf(name);
    if (number < 0) {
        qCWarning(lcHosted).noquote()
            << QStringLiteral("WARNING: setlist preset \"%1\" not found").arg(name);
        return;
    }
    // As the preset menu does when its item is chosen again.
    if (number == m_current)
        return;
    m_current = number;
    // The serial closeForOwnRecall returns goes out with the signal and comes back through
    // slotFollowed to open the gate again.
    const quint64 ownRecall = m_engine.editGate().closeForOwnRecall();
    m_engine.recallPreset(m_presets.entries(number));
    emit signalPresetRecalled(number, m_request, ownRecall);
}

void PresetRecaller::slotFollowed(quint64 ownRecall)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_engine.editGate().followed(ownRecall);
}

void PresetRecaller::slotSetRowPorts(const QStringList &keyPorts, const QStringList &navPorts)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    m_engine.setRowPorts(keyPorts, navPorts);
    // The published copy holds every edit stored so far: the library
    // publishes each store before its edit is queued here.
    if (m_current < 0 || !m_presets.preset(m_current))
        return;
    // m_current is not changed: this recalls the same preset, taken from the latest published
    // copy.
    m_engine.recallPreset(m_presets.entries(m_current));
}
