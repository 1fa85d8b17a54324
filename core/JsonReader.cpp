#include "core/JsonReader.h"

#include "core/JsonMemberScanner.h"
#include "core/ParallelParts.h"
#include "core/ThreadSanitizer.h"

#include <QIODevice>
#include <QSemaphore>
#include <QStringDecoder>
#include <QVariantList>
#include <QVariantMap>

#include <simdjson.h>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <memory_resource>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

static_assert(JsonReader::kPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace {

// The size of a huge page, which the blocks taken from the system are
// aligned to and counted in.
constexpr size_t kHugePage = 2 * 1024 * 1024;

// A byte-order mark is no part of the text; some editors put one first.
constexpr char kByteOrderMark[] = "\xef\xbb\xbf";

// The text of a string or name. QString::fromUtf8 takes a U+FEFF at the
// start of what it decodes for a byte-order mark and drops it; inside a
// document it is a character like any other, at the start of a string too.
QString textOf(std::string_view utf8)
{
    if (utf8.size() < 3 || std::memcmp(utf8.data(), kByteOrderMark, 3) != 0)
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// Puts a member into the map of its object, the last of repeated names
// winning; true when it went in after every member before it. Library files
// list members in name order, so a member usually goes after the last one; a
// hinted insert_or_assign would compare names three times to find that out,
// this compares twice. Any other order still lands right.
bool putLast(std::map<QString, QVariant> &map, QString &&name, QVariant &&value)
{
    if (!map.empty() && !(std::prev(map.end())->first < name)) {
        map.insert_or_assign(std::move(name), std::move(value));
        return false;
    }
    map.emplace_hint(map.end(), std::move(name), std::move(value));
    return true;
}

// Whether two short texts are the same, compared in place: names and menu
// texts are a few dozen bytes, and a call into the C library's general
// comparison for each of them costs more than comparing them here.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const char *x = a.data();
    const char *y = b.data();
    size_t left = a.size();
    for (; left >= 8; left -= 8, x += 8, y += 8) {
        quint64 u, v;
        std::memcpy(&u, x, 8);
        std::memcpy(&v, y, 8);
        if (u != v)
            return false;
    }
    for (; left > 0; --left)
        if (*x++ != *y++)
            return false;
    return true;
}

// Finds owned keys by the views the parser hands out.
struct TextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// Texts in library files hold control characters other than the five with
// short escapes as they are, which JSON does not allow in strings. A text the
// parser refuses for them alone is the same text with each of them escaped:
// only those inside strings are, one right after a backslash stays as it is,
// and NUL stays too, so what is invalid for any other reason stays invalid.
// Empty when the text has no such character.
simdjson::padded_string withRawControlsEscaped(const char *data, size_t size)
{
    auto isRawControl = [](unsigned char byte) { return byte >= 0x01 && byte < 0x20; };
    size_t controls = 0;
    bool inString = false;
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (!inString)
            inString = byte == '"';
        else if (byte == '\\')
            ++i;
        else if (byte == '"')
            inString = false;
        else if (isRawControl(byte))
            ++controls;
    }
    if (controls == 0)
        return simdjson::padded_string();
    // "\u00XX" in place of one byte.
    simdjson::padded_string escaped(size + 5 * controls);
    char *out = escaped.data();
    inString = false;
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        if (inString && isRawControl(byte)) {
            static const char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            out = std::copy(std::begin(escape), std::end(escape), out);
            continue;
        }
        *out++ = char(byte);
        if (!inString) {
            inString = byte == '"';
        } else if (byte == '\\') {
            if (i + 1 < size)
                *out++ = data[++i];
        } else if (byte == '"') {
            inString = false;
        }
    }
    return escaped;
}

// Parses text, and once more with its raw control characters escaped when
// they were all the parser refused.
simdjson::error_code parseAllowingRawControls(simdjson::dom::parser &parser,
                                              const char *data,
                                              size_t size,
                                              size_t capacity,
                                              simdjson::dom::element &element)
{
    const simdjson::padded_string_view view(data, size, capacity);
    const simdjson::error_code error = parser.parse(view).get(element);
    if (error != simdjson::UNESCAPED_CHARS)
        return error;
    const simdjson::padded_string escaped = withRawControlsEscaped(data, size);
    if (escaped.size() == 0)
        return error;
    // The parser keeps its own copies of the strings: escaped may go.
    return parser.parse(escaped).get(element);
}

// Memory taken from the system and given back whole, outside the C heap;
// a block of a huge page or more in huge pages where the system gives them.
class SystemMemory final : public std::pmr::memory_resource
{
private:
    void *do_allocate(size_t bytes, size_t alignment) override
    {
#if defined(Q_OS_UNIX)
        // Mappings start on a page, which no type's alignment exceeds.
        (void)alignment;
        const size_t extra = bytes >= kHugePage ? kHugePage : 0;
        // A size that cannot be mapped, as a growing buffer asks for when
        // its own sum overflows, fails like any allocation.
        if (bytes > SIZE_MAX - extra)
            throw std::bad_alloc();
        static const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
        void *mapped = mmap(nullptr, bytes + extra, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        if (extra == 0)
            return mapped;
        // Huge pages need aligned addresses: what lies before the first
        // boundary and after the block goes back at once.
        const auto start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t block = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
        const uintptr_t end = (block + bytes + pageSize - 1) & ~uintptr_t(pageSize - 1);
        if (block > start)
            munmap(mapped, block - start);
        if (start + bytes + extra > end)
            munmap(reinterpret_cast<void *>(end), start + bytes + extra - end);
#if defined(MADV_HUGEPAGE)
        // Only advice: without huge pages the memory is as good.
        madvise(reinterpret_cast<void *>(block), end - block, MADV_HUGEPAGE);
#endif
        return reinterpret_cast<void *>(block);
#else
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
#endif
    }

    void do_deallocate(void *block, size_t bytes, size_t alignment) override
    {
#if defined(Q_OS_UNIX)
        (void)alignment;
        munmap(block, bytes);
#else
        std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
#endif
    }

    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override
    {
        return this == &other;
    }
};

// Turns parsed values into QVariants. Keeps its own copies of the texts it
// has seen, so one converter can serve many parses of one parser, whose
// buffers each parse overwrites. For a large text, those copies and its
// tables lie in memory of their own, given back whole when the converter
// goes: in the thread's heap they would leave gaps between the values made,
// which a large library's memory, taken in huge pages, keeps for nothing.
class Converter
{
public:
    // textSize: about how large a text this converter reads.
    explicit Converter(size_t textSize)
        : m_scratch(textSize >= kOwnScratchFrom ? kHugePage : kSmallScratchBlock,
                    textSize >= kOwnScratchFrom ? &m_system : std::pmr::new_delete_resource())
    {}

    QVariant value(simdjson::dom::element element)
    {
        using Type = simdjson::dom::element_type;
        switch (element.type()) {
        case Type::OBJECT: {
            const size_t level = m_depth++;
            if (m_names.size() <= level)
                m_names.resize(level + 1);
            std::map<QString, QVariant> members;
            size_t position = 0;
            // While every member so far went in last and has the name the
            // previous object had at its place, the next one with its expected
            // name goes in last when that name came after the one before in
            // the previous object too: one comparison less for most members.
            bool inOrderAsBefore = true;
            for (simdjson::dom::key_value_pair member : simdjson::dom::object(element)) {
                bool expected = false;
                QString key = name(level, position, member.key, expected);
                const bool knownLast = position == 0 || (inOrderAsBefore && expected &&
                                                         m_names[level][position].afterPrevious);
                QVariant item =
                    member.value.type() == simdjson::dom::element_type::STRING
                        ? textAt(level, position, member.value.get_string().value_unsafe())
                        : value(member.value);
                if (knownLast) {
                    members.emplace_hint(members.end(), std::move(key), std::move(item));
                } else {
                    const bool last = putLast(members, std::move(key), std::move(item));
                    inOrderAsBefore = inOrderAsBefore && last;
                    m_names[level][position].afterPrevious = inOrderAsBefore;
                }
                inOrderAsBefore = inOrderAsBefore && expected;
                ++position;
            }
            --m_depth;
            return QVariant(QVariantMap(std::move(members)));
        }
        case Type::ARRAY: {
            QVariantList items;
            for (simdjson::dom::element item : simdjson::dom::array(element))
                items.append(value(item));
            return QVariant(items);
        }
        case Type::INT64: {
            const int64_t number = element.get_int64().value_unsafe();
            if (number < 0)
                return QVariant(qint64(number));
            return QVariant(quint64(number));
        }
        case Type::UINT64:
            return QVariant(quint64(element.get_uint64().value_unsafe()));
        case Type::DOUBLE:
            return QVariant(element.get_double().value_unsafe());
        case Type::STRING:
            return textValue(element.get_string().value_unsafe());
        case Type::BOOL:
            return QVariant(element.get_bool().value_unsafe());
        case Type::NULL_VALUE:
            break;
        }
        return QVariant();
    }

    // Entry names and menu texts repeat in every preset; long texts rarely
    // do and would only fill the table of shared texts.
    QString text(std::string_view utf8) { return sharedText(utf8).text; }

    // The same as a value, kept ready: a QVariant copied takes one more
    // reference to its text, one made from a QString two and drops one.
    QVariant textValue(std::string_view utf8)
    {
        if (utf8.size() > kLongestShared)
            return QVariant(textOf(utf8));
        return sharedText(utf8).value;
    }

private:
    struct SharedText
    {
        QString text;
        QVariant value;
    };

    SharedText &sharedText(std::string_view utf8)
    {
        auto found = m_shared.find(utf8);
        if (found == m_shared.end()) {
            const QString text = textOf(utf8);
            found = m_shared
                        .emplace(std::piecewise_construct, std::forward_as_tuple(utf8),
                                 std::forward_as_tuple(text, QVariant(text)))
                        .first;
        }
        return found->second;
    }

    struct Name
    {
        std::pmr::string utf8;
        QString text;
        // This name comes after the name before it in the list.
        bool afterPrevious = false;
        // The text value the member of this name had last, if any.
        std::pmr::string valueUtf8;
        QVariant value;
    };

    Name newName(std::string_view utf8, const QString &text)
    {
        return Name{std::pmr::string(utf8, &m_scratch), text, false,
                    std::pmr::string(&m_scratch), {}};
    }

    // A member's text value, which a preset's member often shares with the
    // same member of the previous preset: compared with that first, which is
    // cheaper than a lookup. The member's name is in its place.
    QVariant textAt(size_t level, size_t position, std::string_view utf8)
    {
        Name &last = m_names[level][position];
        if (last.value.isValid() && sameText(last.valueUtf8, utf8))
            return last.value;
        QVariant result = textValue(utf8);
        if (utf8.size() <= kLongestShared) {
            last.valueUtf8.assign(utf8);
            last.value = result;
        }
        return result;
    }

    static constexpr size_t kLongestShared = 64;

    // Objects at one depth (the presets of a library) usually list the same
    // names in the same order: the name at a position is first compared with
    // the one the previous object had there, which is cheaper than a lookup.
    // expected tells whether it was that one. A name put in its place leaves
    // the order of the next one unknown.
    QString name(size_t level, size_t position, std::string_view utf8, bool &expected)
    {
        // By index: nested objects may grow names meanwhile.
        std::pmr::vector<Name> &list = m_names[level];
        expected = position < list.size() && sameText(list[position].utf8, utf8);
        if (expected)
            return list[position].text;
        QString result = text(utf8);
        if (position < list.size())
            list[position] = newName(utf8, result);
        else
            list.push_back(newName(utf8, result));
        if (position + 1 < list.size())
            list[position + 1].afterPrevious = false;
        return result;
    }

    // Texts from this size on fill tables worth memory of their own.
    static constexpr size_t kOwnScratchFrom = 1024 * 1024;
    static constexpr size_t kSmallScratchBlock = 4096;

    SystemMemory m_system;
    std::pmr::monotonic_buffer_resource m_scratch;
    std::pmr::unordered_map<std::pmr::string, SharedText, TextHash, std::equal_to<>> m_shared{
        &m_scratch};
    std::pmr::vector<std::pmr::vector<Name>> m_names{&m_scratch};
    size_t m_depth = 0;
};

struct ParsedMember
{
    QString name;
    QVariant value;
};

// Parses the members of one object text one at a time with a parser sized
// for the largest of them. Its buffers stay small and warm in the cache,
// where a parse of the whole text would take fresh memory several times the
// text's size on every read, and fresh pages are slow to come by.
class MemberReader
{
public:
    // textSize: about how large a text this reader reads.
    explicit MemberReader(size_t textSize, const JsonReader::MemberKeeper &keeper)
        : m_converter(textSize)
        , m_keeper(keeper)
    {}

    // Room for members [from, to); false when there is none.
    bool prepare(const std::vector<JsonMemberScanner::Member> &members, size_t from, size_t to)
    {
        size_t largest = 0;
        for (size_t i = from; i < to; ++i)
            largest = std::max(largest, size(members[i]));
        return prepare(largest);
    }

    // Parses members [from, to) of text into the same places of parsed;
    // false when one of them is not valid JSON.
    bool read(const char *text,
              size_t capacity,
              const std::vector<JsonMemberScanner::Member> &members,
              size_t from,
              size_t to,
              std::vector<ParsedMember> &parsed)
    {
        if (!prepare(members, from, to))
            return false;
        for (size_t i = from; i < to; ++i) {
            if (!readMember(text, capacity, members[i], parsed[i]))
                return false;
        }
        return true;
    }

    // The same for one member.
    bool read(const char *text,
              size_t capacity,
              const JsonMemberScanner::Member &member,
              ParsedMember &parsed)
    {
        return prepare(size(member)) && readMember(text, capacity, member, parsed);
    }

private:
    static size_t size(const JsonMemberScanner::Member &member)
    {
        return std::max(member.nameEnd - member.nameBegin, member.valueEnd - member.valueBegin);
    }

    // Room for a member of the given size; the parser grows by itself for
    // larger ones and keeps its nesting limit then.
    bool prepare(size_t largest)
    {
        // The object itself is the first level of nesting a whole parse
        // counts, so its members get one level less.
        constexpr size_t depth = simdjson::DEFAULT_MAX_DEPTH - 1;
        if (m_parser.max_depth() == depth && m_parser.capacity() >= largest)
            return true;
        const size_t capacity = std::max<size_t>({largest, m_parser.capacity(), 64});
        // The parser library takes its memory inside calls that may not
        // throw, where memory running out ends the program. A block of the
        // parser's size is taken here first, where running out is the read's
        // own failure, as anywhere else in it.
        // (Called as a function, the allocation is not one a compiler may
        // leave out.)
        ::operator delete(::operator new(capacity));
        return m_parser.allocate(capacity, depth) == simdjson::SUCCESS;
    }

    bool readMember(const char *text,
                    size_t capacity,
                    const JsonMemberScanner::Member &member,
                    ParsedMember &parsed)
    {
        if (!readName(text, capacity, member, parsed.name))
            return false;
        if (m_keeper) {
            parsed.value = m_keeper(parsed.name,
                                    QByteArrayView(text + member.valueBegin,
                                                   qsizetype(member.valueEnd - member.valueBegin)));
            if (parsed.value.isValid())
                return true;
        }
        simdjson::dom::element element;
        if (!parse(text, capacity, member.valueBegin, member.valueEnd, element))
            return false;
        parsed.value = m_converter.value(element);
        return true;
    }

    bool parse(const char *text,
               size_t capacity,
               size_t begin,
               size_t end,
               simdjson::dom::element &element)
    {
        return parseAllowingRawControls(m_parser, text + begin, end - begin, capacity - begin,
                                        element) == simdjson::SUCCESS;
    }

    bool readName(const char *text,
                  size_t capacity,
                  const JsonMemberScanner::Member &member,
                  QString &name)
    {
        const std::string_view inner(text + member.nameBegin + 1,
                                     member.nameEnd - member.nameBegin - 2);
        bool plain = true;
        bool ascii = true;
        for (const char c : inner) {
            const auto byte = static_cast<unsigned char>(c);
            plain = plain && byte != '\\' && byte >= 0x20;
            ascii = ascii && byte < 0x80;
        }
        if (plain && (ascii || simdjson::validate_utf8(inner))) {
            name = m_converter.text(inner);
            return true;
        }
        // Escapes, control characters and bad UTF-8 are the parser's.
        simdjson::dom::element element;
        std::string_view unescaped;
        if (!parse(text, capacity, member.nameBegin, member.nameEnd, element) ||
            element.get_string().get(unescaped) != simdjson::SUCCESS)
            return false;
        name = m_converter.text(unescaped);
        return true;
    }

    simdjson::dom::parser m_parser;
    Converter m_converter;
    const JsonReader::MemberKeeper &m_keeper;
};

// The object of the members read, in their order, the last of repeated
// names winning.
QVariant objectOf(std::vector<ParsedMember> &parsed)
{
    std::map<QString, QVariant> object;
    for (ParsedMember &member : parsed)
        putLast(object, std::move(member.name), std::move(member.value));
    return QVariant(QVariantMap(std::move(object)));
}

// Texts from this size on are read by a few threads at once.
constexpr size_t kSizeForThreads = 1024 * 1024;
constexpr unsigned kMostThreads = 4;

// A text with room after it that the parser may read.
struct PaddedText
{
    const char *data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
};

PaddedText withoutByteOrderMark(PaddedText text)
{
    constexpr size_t markSize = sizeof kByteOrderMark - 1;
    if (text.size >= markSize && std::memcmp(text.data, kByteOrderMark, markSize) == 0)
        return {text.data + markSize, text.size - markSize, text.capacity - markSize};
    return text;
}

// Where each of at most parts runs of members of about equal size begins,
// and after them the end of the last.
std::vector<size_t> partBounds(const std::vector<JsonMemberScanner::Member> &members,
                               size_t textSize,
                               size_t parts)
{
    std::vector<size_t> bounds{0};
    for (size_t i = 0; i < members.size() && bounds.size() < parts; ++i) {
        if (members[i].valueEnd >= textSize * bounds.size() / parts && i + 1 < members.size())
            bounds.push_back(i + 1);
    }
    bounds.push_back(members.size());
    return bounds;
}

// Lets the threads waiting for the text go on, however the taking of it
// ended.
class TextReady
{
public:
    TextReady(QSemaphore &waiting, size_t threads)
        : m_waiting(waiting)
        , m_threads(int(threads))
    {}
    ~TextReady()
    {
        // The semaphore's synchronisation is out of ThreadSanitizer's sight.
        ThreadSanitizer::released(&m_waiting);
        m_waiting.release(m_threads);
    }

    TextReady(const TextReady &) = delete;
    TextReady &operator=(const TextReady &) = delete;

private:
    QSemaphore &m_waiting;
    int m_threads;
};

// Reads a text that is one object member by member, large ones on a few
// threads, each with its own parser and converter over a run of members of
// about equal size. The calling thread takes the text (take, which may read
// it from a file) and finds its members while the other threads wait for it.
// The members are put in order after all parts have finished, so the result
// never depends on the threads' timing. False when the text is not an
// object or a member does not parse; the whole parse then has the last word,
// over the text taken.
bool readByMembers(const JsonReader::MemberKeeper &keeper,
                   const std::function<PaddedText()> &take,
                   size_t expected,
                   PaddedText &text,
                   QVariant &result)
{
    size_t planned = 1;
    // Members kept as their text leave the heaps small: what limits the
    // threads of a tree, each with memory of its own, does not hold then.
    if (expected >= kSizeForThreads)
        planned =
            keeper ? ParallelParts::cores() : std::min<size_t>(kMostThreads, ParallelParts::cores());
    QSemaphore taken;
    bool scanned = false;
    std::vector<JsonMemberScanner::Member> members;
    std::vector<size_t> bounds;
    std::vector<ParsedMember> parsed;
    std::vector<char> succeeded(planned, 1);
    ParallelParts::run(planned, [&](size_t part) {
        if (part == 0) {
            const TextReady ready(taken, planned - 1);
            text = take();
            // Set last: should anything here throw, the other threads,
            // let go as the scope ends, find nothing to read.
            if (JsonMemberScanner::scan(text.data, text.size, members)) {
                bounds = partBounds(members, text.size, planned);
                parsed.resize(members.size());
                scanned = true;
            }
        } else {
            taken.acquire();
            ThreadSanitizer::acquired(&taken);
        }
        // Fewer members than threads leave threads without a run.
        if (!scanned || part + 1 >= bounds.size())
            return;
        const size_t from = bounds[part], to = bounds[part + 1];
        // Kept members build next to nothing: their converter's tables are
        // small ones.
        MemberReader reader(keeper ? 0 : text.size, keeper);
        succeeded[part] = reader.read(text.data, text.capacity, members, from, to, parsed);
    });
    if (!scanned || std::count(succeeded.begin(), succeeded.end(), 0) > 0)
        return false;
    result = objectOf(parsed);
    return true;
}

// A text one thread reads anyway is read from its device a window at a time,
// each member parsed as soon as it has arrived: the window stays in the
// cache from the read to the parse, and the text never takes memory of its
// size (which would be fresh memory on every read). False when the text does
// not read member by member, or the device fails; what was read is then
// consumed.
bool readStreamedByMembers(const JsonReader::MemberKeeper &keeper,
                           QIODevice &device,
                           qint64 expected,
                           QVariant &result,
                           qint64 &bytesRead)
{
    constexpr size_t window = 256 * 1024;
    constexpr qsizetype padding = JsonReader::kPadding;
    size_t capacity = window;
    std::unique_ptr<char[]> text(new char[capacity + padding]);
    size_t filled = 0;
    bool complete = false;
    bool atStart = true;
    bytesRead = 0;
    JsonMemberScanner scanner;
    MemberReader reader{size_t(expected), keeper};
    std::vector<ParsedMember> parsed;
    for (;;) {
        JsonMemberScanner::Member member;
        switch (scanner.next(text.get(), filled, complete, member)) {
        case JsonMemberScanner::Step::Member:
            parsed.emplace_back();
            if (!reader.read(text.get(), filled + padding, member, parsed.back()))
                return false;
            continue;
        case JsonMemberScanner::Step::End:
            result = objectOf(parsed);
            return true;
        case JsonMemberScanner::Step::Invalid:
            return false;
        case JsonMemberScanner::Step::NeedMore:
            break;
        }
        if (complete)
            return false;
        // What the scanner is done with goes; a member larger than the
        // window gets a larger one.
        const size_t done = scanner.position();
        std::memmove(text.get(), text.get() + done, filled - done);
        filled -= done;
        scanner.dropped(done);
        if (filled == capacity) {
            std::unique_ptr<char[]> larger(new char[2 * capacity + padding]);
            std::memcpy(larger.get(), text.get(), filled);
            text = std::move(larger);
            capacity *= 2;
        }
        const qint64 got = device.read(text.get() + filled, qint64(capacity - filled));
        if (got < 0)
            return false;
        complete = got == 0;
        filled += size_t(got);
        bytesRead += got;
        if (atStart && (filled >= 3 || complete)) {
            atStart = false;
            if (filled >= 3 && std::memcmp(text.get(), kByteOrderMark, 3) == 0) {
                std::memmove(text.get(), text.get() + 3, filled - 3);
                filled -= 3;
            }
        }
        // The scanner and the parser read past the end.
        std::memset(text.get() + filled, 0, padding);
    }
}

// A parse of the whole text, for every text that is not an object and as
// the final judge of those that do not read member by member.
bool readWhole(PaddedText text, QVariant &result)
{
    // A parser per call: its buffers grow with the text (several times a
    // large library's size) and are released as soon as the text is read.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parseAllowingRawControls(parser, text.data, text.size, text.capacity, root) !=
        simdjson::SUCCESS)
        return false;
    result = Converter(text.size).value(root);
    return true;
}

// Memory for a text and the parser's padding. A large library gets
// memory of its own, asked for in huge pages where the system gives them:
// taking in tens of megabytes page by page costs more than reading them.
class TextBuffer
{
public:
    explicit TextBuffer(size_t capacity)
        : m_size(capacity)
    {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
        if (capacity >= kHugeFrom) {
            // Huge pages need aligned addresses: map one page more and
            // start at the first boundary.
            m_mappedSize = (capacity + 2 * kHugePage - 1) / kHugePage * kHugePage;
            m_mapped = mmap(nullptr, m_mappedSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (m_mapped != MAP_FAILED) {
                const auto address = reinterpret_cast<quintptr>(m_mapped);
                m_start =
                    reinterpret_cast<char *>((address + kHugePage - 1) / kHugePage * kHugePage);
                // Only advice: without huge pages the memory is as good.
                madvise(m_start, m_mappedSize - size_t(m_start - static_cast<char *>(m_mapped)),
                        MADV_HUGEPAGE);
                return;
            }
            m_mapped = nullptr;
        }
#endif
        m_owned.reset(new char[capacity]);
        m_start = m_owned.get();
    }

    ~TextBuffer()
    {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
        if (m_mapped)
            munmap(m_mapped, m_mappedSize);
#endif
    }

    TextBuffer(const TextBuffer &) = delete;
    TextBuffer &operator=(const TextBuffer &) = delete;

    char *data()
    {
        return m_start;
    }
    size_t capacity() const
    {
        return m_size;
    }

private:
    static constexpr size_t kHugeFrom = 4 * 1024 * 1024;

    std::unique_ptr<char[]> m_owned;
    void *m_mapped = nullptr;
    size_t m_mappedSize = 0;
    char *m_start = nullptr;
    size_t m_size = 0;
};

// The value of the text take gives, which it may read from a file while
// threads get ready to parse it.
QVariant parseTaken(const JsonReader::MemberKeeper &keeper,
                    const std::function<PaddedText()> &take,
                    size_t expected,
                    bool *ok)
{
    PaddedText text;
    QVariant result;
    const bool parsed =
        readByMembers(
            keeper, [&take] { return withoutByteOrderMark(take()); }, expected, text, result) ||
        readWhole(text, result);
    if (ok)
        *ok = parsed;
    return parsed ? result : QVariant();
}

} // namespace

QVariant JsonReader::parse(QByteArrayView text, bool *ok) const
{
    QByteArray padded(text.size() + kPadding, '\0');
    if (!text.isEmpty())
        std::memcpy(padded.data(), text.data(), size_t(text.size()));
    const PaddedText whole{padded.constData(), size_t(text.size()), size_t(padded.size())};
    return parseTaken(
        m_keeper, [&whole] { return whole; }, whole.size, ok);
}

QVariant JsonReader::read(QIODevice &device, bool *ok, qint64 *bytesRead) const
{
    qint64 expected = 0;
    if (!device.isSequential()) {
        const qint64 start = device.pos();
        expected = std::max<qint64>(device.size() - start, 0);
        if (size_t(expected) < kSizeForThreads || ParallelParts::cores() == 1) {
            QVariant result;
            qint64 streamed = 0;
            const bool parsed = readStreamedByMembers(m_keeper, device, expected, result, streamed);
            if (parsed || !device.seek(start)) {
                // A device that cannot go back has only what was read.
                if (bytesRead)
                    *bytesRead = streamed;
                if (ok)
                    *ok = parsed;
                return result;
            }
        }
    }
    std::unique_ptr<TextBuffer> buffer;
    auto take = [&]() -> PaddedText {
        qsizetype size = 0;
        if (!device.isSequential()) {
            // One allocation with the parser's padding after the text, no copy.
            const qint64 left = std::max<qint64>(device.size() - device.pos(), 0);
            buffer = std::make_unique<TextBuffer>(size_t(left + kPadding));
            while (size < left) {
                const qint64 got = device.read(buffer->data() + size, left - size);
                if (got <= 0)
                    break;
                size += qsizetype(got);
            }
        }
        // A device that grew meanwhile, or a sequential one, is read to its end.
        const QByteArray rest = device.readAll();
        if (!rest.isEmpty() || !buffer) {
            auto whole = std::make_unique<TextBuffer>(size_t(size + rest.size() + kPadding));
            if (size > 0)
                std::memcpy(whole->data(), buffer->data(), size_t(size));
            if (!rest.isEmpty())
                std::memcpy(whole->data() + size, rest.constData(), size_t(rest.size()));
            size += rest.size();
            buffer = std::move(whole);
        }
        if (bytesRead)
            *bytesRead = size;
        // What a short read left unfilled must not pass for text.
        std::memset(buffer->data() + size, 0, buffer->capacity() - size_t(size));
        return PaddedText{buffer->data(), size_t(size), buffer->capacity()};
    };
    if (device.isSequential()) {
        // Its size is known only once it has been read.
        const PaddedText text = take();
        return parseTaken(
            m_keeper, [&text] { return text; }, text.size, ok);
    }
    return parseTaken(m_keeper, take, size_t(expected), ok);
}

struct JsonTextReader::State
{
    // What the converter keeps grows with every new name and text, so it
    // starts afresh now and then.
    static constexpr int kTextsPerConverter = 64;

    simdjson::dom::parser parser;
    std::unique_ptr<Converter> converter;
    int converted = 0;
    std::vector<char> padded;
};

JsonTextReader::JsonTextReader()
    : m_state(std::make_unique<State>())
{}

JsonTextReader::~JsonTextReader() = default;

QVariant JsonTextReader::parse(QByteArrayView text, bool *ok)
{
    State &state = *m_state;
    const size_t size = size_t(text.size());
    state.padded.resize(size + size_t(JsonReader::kPadding));
    if (size > 0)
        std::memcpy(state.padded.data(), text.data(), size);
    std::memset(state.padded.data() + size, 0, size_t(JsonReader::kPadding));
    simdjson::dom::element root;
    const PaddedText whole = withoutByteOrderMark({state.padded.data(), size, state.padded.size()});
    if (state.parser.parse(simdjson::padded_string_view(whole.data, whole.size, whole.capacity))
            .get(root) != simdjson::SUCCESS) {
        // Raw control characters and what no parse takes are the full
        // reader's to judge.
        return JsonReader().parse(text, ok);
    }
    if (!state.converter || ++state.converted > State::kTextsPerConverter) {
        state.converter = std::make_unique<Converter>(size);
        state.converted = 0;
    }
    if (ok)
        *ok = true;
    return state.converter->value(root);
}
