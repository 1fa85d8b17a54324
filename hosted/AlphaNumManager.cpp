#include "hosted/AlphaNumManager.h"

#include "core/PrintableAscii.h"
#include "core/SystemNames.h"

namespace {

const QString kDevicePort = trevasko::kDevicePort1Name;

constexpr quint8 kFirstCharController = 50;
constexpr char32_t kReplacement = U'?';

constexpr int kLargestShown = 999;

constexpr int kOnceOpenMs = 1000;
constexpr int kInitialReturnMs = 250;

} // namespace

AlphaNumManager::AlphaNumManager(const EngineServices &services, QObject *parent)
    : QObject(parent)
    , m_timers(*services.time)
{}

QList<MIDIPacket> AlphaNumManager::displayUpdate(const QString &text)
{
    // Counted in code points, so a character outside the basic plane is one
    // replaced character, not two.
    const QList<uint> codePoints = text.toUcs4();
    QList<MIDIPacket> packets;
    packets.reserve(kDisplayChars);
    for (int i = 0; i < kDisplayChars; ++i) {
        char32_t c = i < codePoints.size() ? char32_t(codePoints[i]) : U' ';
        // The display shows printable ASCII; anything else shows as '?'.
        if (!trevasko::isPrintableAscii(c))
            c = kReplacement;
        packets.append(
            MIDIPacket::fromBytes({kControlChange, quint8(kFirstCharController + i), quint8(c)}));
    }
    return packets;
}

void AlphaNumManager::slotFormatAndOutputString(const QString &displayString)
{
    m_displayPackets = displayUpdate(displayString);
    emit signalSendDisplayVals(kDevicePort, m_displayPackets);
}

void AlphaNumManager::slotDisplayKeyName(int keyNum)
{
    if (keyNum != m_displayKeyIndex) {
        // Another key's press takes the display from this key's values.
        m_paramDisplayOpen = false;
        return;
    }
    // The pending opens are not cancelled by a release or by another key's
    // press: an open can land after the display was closed again.
    if (m_displayMode.contains(QLatin1String("None"))) {
        slotFormatAndOutputString(m_presetDisplayName);
    } else if (m_displayMode.contains(QLatin1String("Immed Param"))) {
        m_paramDisplayOpen = true;
    } else if (m_displayMode.contains(QLatin1String("Always"))) {
        slotFormatAndOutputString(m_keyName);
    } else if (m_displayMode.contains(QLatin1String("Once"))) {
        if (!m_paramDisplayOpen) {
            slotFormatAndOutputString(m_keyName);
            m_timers.singleShot(kOnceOpenMs, this, [this] { slotOpenParamDisplay(); });
        }
    } else if (m_displayMode.contains(QLatin1String("Initial/Return"))) {
        slotFormatAndOutputString(m_keyName);
        m_timers.singleShot(kInitialReturnMs, this, [this] { slotOpenParamDisplay(); });
    }
}

void AlphaNumManager::slotKeyOff(int keyNum)
{
    if (keyNum == m_displayKeyIndex && m_displayMode.contains(QLatin1String("Initial/Return")))
        m_timers.singleShot(kInitialReturnMs, this, [this] { slotReturnToKeyName(); });
}

void AlphaNumManager::slotDisplayParam(int modlineNum, int val)
{
    Q_UNUSED(modlineNum);
    if (m_displayPrefix.isEmpty())
        m_displayPrefix = QStringLiteral("  ");
    else if (m_displayPrefix.size() == 1)
        m_displayPrefix.append(QLatin1Char(' '));

    const bool shows =
        m_paramDisplayOpen && (m_displayMode.contains(QLatin1String("Once")) ||
                               m_displayMode.contains(QLatin1String("Initial/Return")) ||
                               m_displayMode.contains(QLatin1String("Immed Param")));
    if (!shows)
        return;

    // The four characters hold at most three digits after the prefix's
    // first character, and a minus sign would be cut to "VL -": values are
    // held to what the display can show.
    val = qBound(0, val, kLargestShown);
    // One-pass substitution, so a prefix the user typed as "%2" stays text.
    const QString value = QString::number(val);
    QString text;
    if (val < 10)
        text = QStringLiteral("%1 %2").arg(m_displayPrefix, value);
    else if (val <= 99)
        text = QStringLiteral("%1%2").arg(m_displayPrefix, value);
    else
        text = QStringLiteral("%1%2").arg(m_displayPrefix.left(1), value);
    slotFormatAndOutputString(text);
}

void AlphaNumManager::slotPresetChangeDisplayPresetName()
{
    slotFormatAndOutputString(m_presetDisplayName);
}

void AlphaNumManager::slotReturnToKeyName()
{
    slotFormatAndOutputString(m_keyName);
}

void AlphaNumManager::slotOpenParamDisplay()
{
    m_paramDisplayOpen = true;
}
