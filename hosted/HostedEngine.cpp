#include "hosted/HostedEngine.h"

#include "core/EntryReader.h"
#include "core/GuiThread.h"
#include "core/MenuVocabularies.h"

#include "hosted/KeyEngine.h"
#include "hosted/NavEngine.h"

HostedEngine::HostedEngine(const EngineServices &services, QObject *parent)
    : QObject(parent)
{
    for (int k = 0; k < trevasko::kKeyCount; ++k)
        m_keys[k] = new KeyEngine(k, services, this);
    m_nav = new NavEngine(services, this);
    for (KeyEngine *key : m_keys)
        key->setEditGate(&m_editGate);
    m_nav->setEditGate(&m_editGate);
}

HostedEngine::~HostedEngine() = default;

QList<DataCooker *> HostedEngine::keyCookers() const
{
    QList<DataCooker *> cookers;
    for (KeyEngine *key : m_keys)
        cookers << &key->dataCooker();
    return cookers;
}

void HostedEngine::setMode(const QString &mode)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Leaving hosted mode, every key and nav direction is let go first: the
    // releases reach the rows, which stop as they hear the mode and let
    // what is in flight leave at once.
    if (m_nav->isHosted() && mode != trevasko::kHostedMode)
        releaseAll();
    const bool hosted = mode == trevasko::kHostedMode;
    const QStringList destinations = hosted ? MenuVocabularies::hostedDestinations()
                                            : MenuVocabularies::standaloneDestinations();
    const QStringList keySources =
        hosted ? MenuVocabularies::hostedKeySources() : MenuVocabularies::standaloneKeySources();
    const QStringList keyTables =
        hosted ? MenuVocabularies::hostedKeyTables() : MenuVocabularies::standaloneTables();
    for (KeyEngine *key : m_keys) {
        key->setMode(mode);
        key->setRowMenus(keySources, destinations, keyTables);
    }
    m_nav->setMode(mode);
    m_nav->setRowMenus(
        hosted ? MenuVocabularies::hostedNavSources() : MenuVocabularies::standaloneNavSources(),
        destinations,
        hosted ? MenuVocabularies::hostedNavTables() : MenuVocabularies::standaloneTables());
}

void HostedEngine::setRowPorts(const QStringList &keyPorts, const QStringList &navPorts)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (KeyEngine *key : m_keys)
        key->setRowPorts(keyPorts);
    m_nav->setRowPorts(navPorts);
}

void HostedEngine::recallPreset(const QVariantMap &preset)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    EntryWarnings warnings;
    takeDisplayName(preset.value(QStringLiteral("preset_displayname")).toString());
    // Every key and the nav pad let the preset left go before any plays the
    // incoming one: a value one of them lets go, or a note it ends, would
    // otherwise land after another's start value or start note on a
    // destination they share.
    for (KeyEngine *key : m_keys)
        key->leaveForRecall(preset);
    m_nav->leaveForRecall(preset);
    for (KeyEngine *key : m_keys)
        key->takeRecall(preset);
    m_nav->takeRecall(preset);

    // The recaller recalls the preset playing again whenever the ports
    // change; an entry it reported then is no news.
    const QString name = preset.value(QStringLiteral("preset_name")).toString();
    const bool again = name == m_reportedPreset;
    for (const QString &line : warnings.lines()) {
        if (!again || !m_reported.contains(line))
            EntryWarnings::print(line);
    }
    m_reportedPreset = name;
    m_reported = warnings.lines();
}

void HostedEngine::setPresetDisplayName(const QString &displayName)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    if (!m_editGate.isOpen())
        return;
    takeDisplayName(displayName);
    // The recall shows the name as the nav pad takes the preset in; an edit
    // shows it here.
    if (m_nav->isHosted())
        m_nav->alphaNumManager().slotPresetChangeDisplayPresetName();
}

void HostedEngine::takeDisplayName(const QString &displayName)
{
    for (KeyEngine *key : m_keys)
        key->alphaNumManager().setPresetDisplayName(displayName);
    m_nav->alphaNumManager().setPresetDisplayName(displayName);
}

void HostedEngine::initStateStores(const QList<QString> &presetNames)
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (KeyEngine *key : m_keys)
        key->initStateStore(presetNames);
}

void HostedEngine::endSoundingNotes()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (KeyEngine *key : m_keys)
        key->endSoundingNotes();
    m_nav->endSoundingNotes();
}

void HostedEngine::letGoAndStopRows()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    // Outside hosted mode no sensor reaches the rows, and no release may.
    if (m_nav->isHosted())
        releaseAll();
    endSoundingNotes();
}

void HostedEngine::releaseAll()
{
    TREVASKO_ASSERT_ENGINE_THREAD(this);
    for (KeyEngine *key : m_keys)
        key->dataCooker().releaseAll();
    m_nav->navCooker().releaseAll();
}
