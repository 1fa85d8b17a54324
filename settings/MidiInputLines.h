#pragma once

#include "core/EngineServices.h"
#include "core/SystemNames.h"
#include "midi/MidiTypes.h"
#include "settings/MidiInput.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

class MidiInputRelay;
class SettingsDocument;

// The eight external MIDI input lines, "A" to "H", with their relay to the
// cookers' thread, set from the settings document with no window: a line takes
// its stored parameters after each save of the document and each new list
// of the input sources, read by the rules the settings window shows them
// with (a channel bounded to 1..16, a number to 0..127, a message type that
// is one of the menu's three or none, and a device only while a source of
// exactly that name is offered; a stored device that is not plugged in stays
// stored for when it is). Qt Core only.
//
// It also holds what the inputs page shows besides its fields: the sources
// its device menus list and each line's last value since the document's
// last recall, which the value boxes show over the recalled one; the page,
// built whenever it is first shown, shows them and follows them.
class MidiInputLines : public QObject
{
    Q_OBJECT
public:
    MidiInputLines(SettingsDocument &document, const EngineServices &services,
                   QObject *parent = nullptr);

    MidiInput &line(int index) { return m_lines[size_t(index)]; }
    MidiInputRelay &relay() const { return *m_relay; }
    // The sources' names, as the device menus list them.
    const QStringList &sourceNames() const { return m_sourceNames; }
    // The line's last value since the document's last recall, if any.
    std::optional<int> lastValue(int line) const { return m_lastValues[size_t(line)]; }

    // A line's stored entry field ("enable", "device", "channel",
    // "messagetype", "number", "inputvalue") under its name in "Global".
    static QString entryName(int line, const QString &field);
    // What line takes from the document's "Global" member while sources
    // are offered.
    static MidiInput::Params paramsOf(const QVariantMap &global, int line,
                                      const QStringList &sources);

signals:
    // The sources changed: the device menus list these.
    void signalSourcesChanged(QStringList names);
    // A line's value reached this object's thread, after the cookers: the
    // line's index, 0 for "A".
    void signalLineValue(int line, int value);

public slots:
    // The device manager's input sources. Only the names count: the lines
    // match packets by their source's name.
    void slotPopulateInputMenus(QMap<QString, MIDIEndpointRef> midiSources);
    void slotSetSources(const QStringList &names);
    // Every line takes what the document holds.
    void slotApplyParams();
    // A line's value, from the relay (queued when the cookers live on
    // another thread).
    void slotLineValue(int line, int value);

private:
    SettingsDocument &m_document;
    std::array<MidiInput, trevasko::kInputLineCount> m_lines;
    MidiInputRelay *m_relay = nullptr;
    QStringList m_sourceNames;
    std::array<std::optional<int>, trevasko::kInputLineCount> m_lastValues;
};
