#include "core/InternedTexts.h"

#include <QHashFunctions>
#include <QMutex>

#include <algorithm>
#include <limits>
#include <new>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace {

// Zeroed memory of its own, outside the C heap; only the pages written take
// memory.
void *takeMemory(size_t bytes)
{
#if defined(Q_OS_UNIX)
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
#else
    return new (std::nothrow) char[bytes]();
#endif
}

void giveBack(void *block, size_t bytes)
{
#if defined(Q_OS_UNIX)
    munmap(block, bytes);
#else
    (void)bytes;
    delete[] static_cast<char *>(block);
#endif
}

// Where a text lies among the characters; a place of size 0 is empty.
struct Place
{
    quint32 offset = 0;
    quint32 size = 0;
};

static_assert(InternedTexts::kMostCharacters <= std::numeric_limits<quint32>::max());

// The texts, each followed by a zero, in one block taken at first use and
// kept until the program ends, and the places that find them, at least
// twice as many as texts so that a search ends soon; they grow as texts come.
class Table
{
public:
    QString intern(const QString &text)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_characters)
            m_characters = static_cast<QChar *>(
                takeMemory(size_t(InternedTexts::kMostCharacters) * sizeof(QChar)));
        if (!m_characters || (!m_places && !grow()))
            return text;
        const QStringView view(text);
        size_t at = placeOf(view);
        if (m_places[at].size > 0)
            return QString::fromRawData(m_characters + m_places[at].offset, m_places[at].size);
        if (m_texts >= InternedTexts::kMostTexts ||
            m_used + text.size() + 1 > InternedTexts::kMostCharacters)
            return text;
        if (2 * (m_texts + 1) > qsizetype(m_placeCount)) {
            if (!grow())
                return text;
            at = placeOf(view);
        }
        QChar *stored = m_characters + m_used;
        std::copy(text.cbegin(), text.cend(), stored);
        stored[text.size()] = QChar();
        m_places[at] = Place{quint32(m_used), quint32(text.size())};
        m_used += text.size() + 1;
        ++m_texts;
        return QString::fromRawData(stored, text.size());
    }

private:
    // The place that holds view, or the empty one where it would go.
    size_t placeOf(QStringView view) const
    {
        size_t at = size_t(qHash(view)) & (m_placeCount - 1);
        for (; m_places[at].size > 0; at = (at + 1) & (m_placeCount - 1)) {
            const Place &place = m_places[at];
            if (QStringView(m_characters + place.offset, place.size) == view)
                break;
        }
        return at;
    }

    bool grow()
    {
        const size_t count = m_placeCount == 0 ? 4096 : 2 * m_placeCount;
        auto *places = static_cast<Place *>(takeMemory(count * sizeof(Place)));
        if (!places)
            return false;
        Place *const old = m_places;
        const size_t oldCount = m_placeCount;
        m_places = places;
        m_placeCount = count;
        for (size_t i = 0; i < oldCount; ++i) {
            if (old[i].size > 0)
                m_places[placeOf(QStringView(m_characters + old[i].offset, old[i].size))] = old[i];
        }
        if (old)
            giveBack(old, oldCount * sizeof(Place));
        return true;
    }

    QMutex m_mutex;
    QChar *m_characters = nullptr;
    qsizetype m_used = 0;
    qsizetype m_texts = 0;
    Place *m_places = nullptr;
    size_t m_placeCount = 0;
};

} // namespace

QString InternedTexts::intern(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Its characters are never given back: interned texts may sit in values
    // that static objects hold until their own destructors run.
    static Table table;
    return table.intern(text);
}
