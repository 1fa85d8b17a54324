#pragma once

#include "core/PublishedPresets.h"
#include "core/SetlistStepping.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class HostedEngine;

// Every recall of a preset into the hosted engine, on the engine's thread:
// the one the window asks for (the library's, carrying the preset's
// entries) and the nav pad's setlist step, which the engine makes by itself
// from what the library and the setlist last published (their presets, and
// what a step reads of the slots), so it waits for nothing on the window's
// thread. A step recalls the preset its slot names, the first the preset
// menu names so, and then tells which it recalled, for the library and the
// window to follow; a step to the preset playing recalls nothing.
//
// Each recall the window asks for carries its serial number; the engine's
// own recall carries back the last it took, so the window follows only a
// step made after every recall it asked for. Until the window says it
// followed (slotFollowed), the window's edits are stored into the preset it
// still holds as current, so the engine's edit gate stays closed and they do
// not play in the preset the step recalled (HostedEngine::editGate).
//
// When the rows' ports change the engine recalls the preset it plays again
// by itself, from the library's published copy, so that every row's device
// menu shows the preset's device again: a recall asked of the window would
// go back to the preset the window shows, undoing a step it has not followed
// yet.
class PresetRecaller : public QObject
{
    Q_OBJECT

public:
    explicit PresetRecaller(HostedEngine &engine, QObject *parent = nullptr);

    // The preset the engine plays (-1 before the first recall) and the slot
    // the last step reached (-1 for none).
    int currentPreset() const { return m_current; }
    int setlistPosition() const { return m_position; }

signals:
    // A nav pad step reached position (-1: none), whether or not it
    // recalled a preset. The setlist's position follows every one, whether
    // or not the window follows the recall: the next step starts from this
    // position, which a recall the window asks for does not move.
    void signalSetlistStepped(int position);
    // A step recalled preset presetNum, having taken the window's recalls
    // up to request; ownRecall is the step's recall's serial, for the
    // window to hand back as it follows (slotFollowed).
    void signalPresetRecalled(int presetNum, quint64 request, quint64 ownRecall);

public slots:
    void slotSetPresets(const PublishedPresets &presets);
    void slotSetSetlist(const SetlistStepping &stepping);
    // The window's recall of preset presetNum, request its serial number.
    void slotRecallPreset(int presetNum, const QVariantMap &preset, quint64 request);
    // The nav pad's step: true to the next filled slot, false to the
    // previous one.
    void slotStep(bool next);
    // The window followed the step's recall ownRecall: the edits it makes
    // from now on are stored into the preset playing.
    void slotFollowed(quint64 ownRecall);
    // The port names every key row's and every nav row's port menus offer
    // (HostedEngine::setRowPorts), then the preset playing recalled again
    // from the published copy (none before the first recall).
    void slotSetRowPorts(const QStringList &keyPorts, const QStringList &navPorts);

private:
    HostedEngine &m_engine;
    PublishedPresets m_presets;
    SetlistStepping m_setlist;
    int m_position = -1;
    int m_current = -1;
    quint64 m_request = 0;
};
