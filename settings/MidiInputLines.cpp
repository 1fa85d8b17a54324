/*
 * Owns the MIDI input lines and gives each its letter. Each line takes its parameters from the
 * settings document's "Global" map whenever the document is saved or the list of sources changes.
 * Values from the lines come back through the relay into slotLineValue, which records each line's
 * last value and passes it on. A recall of the document clears those records.
 */
#include "settings/MidiInputLines.h"

#include "core/EntryReader.h"
#include "settings/MidiInputRelay.h"
#include "settings/SettingsDocument.h"

namespace {

const QStringList &messageTypes()
{
    // Built once. A stored message type is taken only if it is one of these three.
    static const QStringList types{QStringLiteral("Note"), QStringLiteral("CC"),
                                   QStringLiteral("Program Change")};
    return types;
}

} // namespace

MidiInputLines::MidiInputLines(SettingsDocument &document, const EngineServices &services,
                               QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    // The letters must be set before the relay is built, because its constructor copies each
    // line's instance().
    for (int i = 0; i < trevasko::kInputLineCount; ++i)
        m_lines[size_t(i)].setInstance(QString(QLatin1Char(char('A' + i))));
    m_relay = new MidiInputRelay(m_lines, services, this);
    connect(m_relay, &MidiInputRelay::signalLineValue, this, &MidiInputLines::slotLineValue);
    connect(&m_document, &SettingsDocument::signalSaved, this, &MidiInputLines::slotApplyParams);
    // The recalled values replace the lines' last values in the value boxes.
    connect(&m_document, &SettingsDocument::signalRecallSettings, this,
            [this] { m_lastValues.fill(std::nullopt); });
}

QString MidiInputLines::entryName(int line, const QString &field)
{
    return QStringLiteral("midi%1_settings_%2").arg(QLatin1Char(char('a' + line))).arg(field);
}

MidiInput::Params MidiInputLines::paramsOf(const QVariantMap &global, int line,
                                           const QStringList &sources)
{
    const auto entry = [&](const char *field) {
        return EntryReader::quiet(global.value(entryName(line, QLatin1String(field))));
    };
    MidiInput::Params params;
    params.enabled = entry("enable").truth();
    // The device is chosen against the sources offered now, so a device that is not plugged in
    // yields no device here.
    params.device = entry("device").choice(sources);
    params.channel = entry("channel").integerInRange(1, 16);
    params.messageType = entry("messagetype").choice(messageTypes());
    params.number = entry("number").integerInRange(0, 127);
    return params;
}

void MidiInputLines::slotPopulateInputMenus(QMap<QString, MIDIEndpointRef> midiSources)
{
    // QMap keys come back sorted, so the menus list sources in name order.
    slotSetSources(midiSources.keys());
}

void MidiInputLines::slotSetSources(const QStringList &names)
{
    m_sourceNames = names;
    emit signalSourcesChanged(m_sourceNames);
    // The lines take their parameters again because the device a line gets depends on which
    // sources are offered.
    slotApplyParams();
}

void MidiInputLines::slotApplyParams()
{
    const QVariantMap global = m_document.global();
    for (int i = 0; i < trevasko::kInputLineCount; ++i)
        m_lines[size_t(i)].setParams(paramsOf(global, i, m_sourceNames));
}

void MidiInputLines::slotLineValue(int line, int value)
{
    Q_ASSERT(line >= 0 && line < trevasko::kInputLineCount);
    m_lastValues[size_t(line)] = value;
    emit signalLineValue(line, value);
}
