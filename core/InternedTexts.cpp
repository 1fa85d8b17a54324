#include "core/InternedTexts.h"

#include <QHashFunctions>
#include <QMutex>

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace {

// Twice as many places as texts, so that a search ends soon.
constexpr size_t kPlaces = 64 * 1024;
static_assert(kPlaces >= 2 * size_t(InternedTexts::kMostTexts));

struct Place
{
    const QChar *text = nullptr;
    qsizetype size = 0;
};

// The texts, each followed by a zero, and the places that find them, in one
// block of memory taken at first use and kept until the program ends; only
// the pages written take memory.
class Table
{
public:
    Table()
    {
        m_bytes = kPlaces * sizeof(Place) + size_t(InternedTexts::kMostCharacters) * sizeof(QChar);
#if defined(Q_OS_UNIX)
        void *block =
            mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_block = block == MAP_FAILED ? nullptr : static_cast<char *>(block);
#else
        m_block = new (std::nothrow) char[m_bytes]();
#endif
        // Fresh anonymous memory reads as zeros: every place is empty.
        m_places = reinterpret_cast<Place *>(m_block);
        m_characters =
            m_block ? reinterpret_cast<QChar *>(m_block + kPlaces * sizeof(Place)) : nullptr;
    }

    QString intern(const QString &text)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_block)
            return text;
        const QStringView view(text);
        size_t at = size_t(qHash(view)) & (kPlaces - 1);
        for (; m_places[at].text; at = (at + 1) & (kPlaces - 1)) {
            const Place &place = m_places[at];
            if (QStringView(place.text, place.size) == view)
                return QString::fromRawData(place.text, place.size);
        }
        if (m_texts >= InternedTexts::kMostTexts ||
            m_used + text.size() + 1 > InternedTexts::kMostCharacters)
            return text;
        QChar *stored = m_characters + m_used;
        std::copy(text.cbegin(), text.cend(), stored);
        stored[text.size()] = QChar();
        m_places[at] = Place{stored, text.size()};
        m_used += text.size() + 1;
        ++m_texts;
        return QString::fromRawData(stored, text.size());
    }

private:
    QMutex m_mutex;
    char *m_block = nullptr;
    size_t m_bytes = 0;
    Place *m_places = nullptr;
    QChar *m_characters = nullptr;
    qsizetype m_used = 0;
    qsizetype m_texts = 0;
};

} // namespace

QString InternedTexts::intern(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Its block is never given back: interned texts may sit in values that
    // static objects hold until their own destructors run.
    static Table table;
    return table.intern(text);
}
