/*
 * Delimits the members of a text that should be one JSON object by checking only its punctuation
 * and white space. `scan` drives `next` over a complete text. `next` is a small state machine on
 * `m_expect` and `m_position` that can resume after `NeedMore` once more text has arrived. A
 * value's end comes from `valueEnd`. Objects and arrays end by bracket count, done 64 bytes at a
 * time with SSE2 or AVX2 masks on x86-64 and a byte at a time elsewhere. Strings end at their
 * first unescaped quote. Numbers and literals end at the next delimiter. The block search reads
 * whole 64-byte blocks, so the text must stay readable past its end.
 */
#include "core/JsonMemberScanner.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Returned when a string or container does not end within the text; `next` turns it into
// `cutShort`.
constexpr size_t kNotFound = size_t(-1);

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Returns size when only white space is left, which callers take as the text having run out.
size_t skipSpace(const char *text, size_t size, size_t at)
{
    while (at < size && isSpace(text[at]))
        ++at;
    return at;
}

// Just past the string whose opening quote is at `at`.
size_t stringEnd(const char *text, size_t size, size_t at)
{
    // `memchr` jumps from quote to quote; for `"a\"b"` the quote after `a` follows one backslash,
    // so it is escaped and the search goes on past it.
    for (size_t from = at + 1; from < size;) {
        const auto *quote = static_cast<const char *>(std::memchr(text + from, '"', size - from));
        if (!quote)
            return kNotFound;
        const size_t end = size_t(quote - text);
        // An odd run of backslashes escapes the quote; the opening quote
        // ends the run at the latest.
        size_t backslashes = 0;
        // The opening quote is not a backslash, so this walk back never goes before `at`.
        while (text[end - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return end + 1;
        from = end + 1;
    }
    return kNotFound;
}

// One step of the bracket count, a byte at a time; returns true when the
// value has ended. Backslashes outside strings are not JSON and are left to
// the parser.
struct BracketCount
{
    // The opening bracket at `at` makes the first step raise this to 1; the step that brings it
    // back to 0 ends the value.
    size_t depth = 0;
    bool inString = false;
    bool escaped = false;

    // `escaped` swallows exactly the byte after a backslash inside a string, so `"\""` does not
    // end the string early.
    bool step(char c)
    {
        if (escaped) {
            escaped = false;
            return false;
        }
        if (inString) {
            if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            return false;
        }
        switch (c) {
        case '"':
            inString = true;
            return false;
        case '{':
        case '[':
            ++depth;
            return false;
        case '}':
        case ']':
            return --depth == 0;
        default:
            return false;
        }
    }
};

#if defined(__x86_64__)
#define TREVASKO_BLOCK_SEARCH 1

// Where the characters that matter lie in 64 bytes of text: bit i stands
// for byte i.
struct BlockMasks
{
    uint64_t quotes;
    uint64_t backslashes;
    // '{' or '[', and '}' or ']': the pairs differ only in bit 5.
    uint64_t opening;
    uint64_t closing;
};

struct Sse2Blocks
{
    static uint64_t matches(const __m128i (&bytes)[4], __m128i c)
    {
        uint64_t mask = 0;
        // Each 16-byte compare yields 16 mask bits, shifted into place by 16 times the chunk
        // index.
        for (int i = 0; i < 4; ++i)
            mask |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[i], c)))) << (16 * i);
        return mask;
    }

    static BlockMasks masks(const char *text)
    {
        __m128i bytes[4];
        __m128i folded[4];
        for (int i = 0; i < 4; ++i) {
            bytes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16 * i));
            // OR with 0x20 turns '[' (0x5B) into '{' (0x7B) and ']' (0x5D) into '}' (0x7D), so one
            // compare finds each pair.
            folded[i] = _mm_or_si128(bytes[i], _mm_set1_epi8(0x20));
        }
        return {matches(bytes, _mm_set1_epi8('"')), matches(bytes, _mm_set1_epi8('\\')),
                matches(folded, _mm_set1_epi8('{')), matches(folded, _mm_set1_epi8('}'))};
    }

    // Bit i set when an odd number of bits up to and including i are set.
    static uint64_t prefixXor(uint64_t bits)
    {
        // Doubling shifts (1, 2, 4 … 32) XOR every lower bit into each bit. Quotes at bits 2 and 5
        // give bits 2 to 4 set, which covers the opening quote and the string's inside but not the
        // closing quote.
        for (int shift = 1; shift < 64; shift *= 2)
            bits ^= bits << shift;
        return bits;
    }
};

struct Avx2Blocks
{
    __attribute__((target("avx2"))) static uint64_t matches(const __m256i (&bytes)[2], char c)
    {
        const __m256i wanted = _mm256_set1_epi8(c);
        return uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes[0], wanted)))) |
               uint64_t(unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes[1], wanted)))) << 32;
    }

    __attribute__((target("avx2"))) static BlockMasks masks(const char *text)
    {
        __m256i bytes[2];
        __m256i folded[2];
        for (int i = 0; i < 2; ++i) {
            bytes[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text + 32 * i));
            folded[i] = _mm256_or_si256(bytes[i], _mm256_set1_epi8(0x20));
        }
        return {matches(bytes, '"'), matches(bytes, '\\'), matches(folded, '{'),
                matches(folded, '}')};
    }

    __attribute__((target("pclmul"))) static uint64_t prefixXor(uint64_t bits)
    {
        // A carry-less multiply by all ones gives the same prefix XOR in one instruction; only the
        // low 64 bits are kept.
        const __m128i product =
            _mm_clmulepi64_si128(_mm_set_epi64x(0, int64_t(bits)), _mm_set1_epi8(char(0xff)), 0);
        return uint64_t(_mm_cvtsi128_si64(product));
    }
};

// Blocks without a backslash find their brackets outside strings with a few
// masks; the others, rare in library files, go a byte at a time.
template <typename Blocks>
__attribute__((always_inline)) inline size_t
containerEndByBlocks(const char *text, size_t size, size_t at)
{
    BracketCount count;
    for (size_t block = at; block < size; block += 64) {
        // Masks off bytes past the end in the last block: with 10 bytes left, this is (1 << 10) -
        // 1, or 0x3FF.
        const uint64_t inText =
            size - block >= 64 ? ~uint64_t(0) : (uint64_t(1) << (size - block)) - 1;
        const BlockMasks found = Blocks::masks(text + block);
        // A backslash here, or an escape left open by the previous block, sends this block byte by
        // byte. `count` carries `inString`, `escaped` and `depth` across both paths.
        if ((found.backslashes & inText) != 0 || count.escaped) {
            const size_t end = std::min(size, block + 64);
            for (size_t i = block; i < end; ++i) {
                if (count.step(text[i]))
                    return i + 1;
            }
            continue;
        }
        uint64_t strings = Blocks::prefixXor(found.quotes & inText);
        // A string left open by the previous block makes every byte before the block's first quote
        // part of it.
        if (count.inString)
            strings = ~strings;
        // The top bit tells whether the block ends inside a string, for the next block.
        count.inString = (strings >> 63) != 0;
        const uint64_t opening = found.opening & inText;
        // Clearing the lowest set bit each round visits the brackets outside strings in text
        // order.
        for (uint64_t brackets = (opening | (found.closing & inText)) & ~strings; brackets != 0;
             brackets &= brackets - 1) {
            const int bit = __builtin_ctzll(brackets);
            if (opening >> bit & 1)
                ++count.depth;
            else if (--count.depth == 0)
                return block + size_t(bit) + 1;
        }
    }
    return kNotFound;
}

size_t containerEndSse2(const char *text, size_t size, size_t at)
{
    return containerEndByBlocks<Sse2Blocks>(text, size, at);
}

__attribute__((target("avx2,pclmul"))) size_t
containerEndAvx2(const char *text, size_t size, size_t at)
{
    return containerEndByBlocks<Avx2Blocks>(text, size, at);
}
#endif

// Just past the object or array that opens at `at`.
size_t containerEnd(const char *text, size_t size, size_t at)
{
#if defined(TREVASKO_BLOCK_SEARCH)
    // Checked once per process; `pclmul` is needed by `Avx2Blocks::prefixXor`.
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
    return avx2 ? containerEndAvx2(text, size, at) : containerEndSse2(text, size, at);
#else
    BracketCount count;
    for (size_t i = at; i < size; ++i) {
        if (count.step(text[i]))
            return i + 1;
    }
    return kNotFound;
#endif
}

size_t valueEnd(const char *text, size_t size, size_t at)
{
    switch (text[at]) {
    case '{':
    case '[':
        return containerEnd(text, size, at);
    case '"':
        return stringEnd(text, size, at);
    default:
        // A number or literal: the parser checks its spelling.
        while (at < size && !isSpace(text[at]) && text[at] != ',' && text[at] != '}')
            ++at;
        return at;
    }
}

} // namespace

bool JsonMemberScanner::scan(const char *text, size_t size, std::vector<Member> &members)
{
    // With `complete` set, a text cut short comes back as `Invalid`, so `NeedMore` does not arise
    // here.
    members.clear();
    JsonMemberScanner scanner;
    for (;;) {
        Member member;
        switch (scanner.next(text, size, true, member)) {
        case Step::Member:
            members.push_back(member);
            break;
        case Step::End:
            return true;
        case Step::NeedMore:
        case Step::Invalid:
            return false;
        }
    }
}

JsonMemberScanner::Step
JsonMemberScanner::next(const char *text, size_t available, bool complete, Member &member)
{
    // What runs into the end of the text may go on in what arrives next.
    const Step cutShort = complete ? Step::Invalid : Step::NeedMore;
    size_t from = skipSpace(text, available, m_position);
    if (from == available)
        return m_expect == Expect::Nothing && complete ? Step::End : cutShort;
    switch (m_expect) {
    case Expect::Nothing:
        return Step::Invalid;
    case Expect::Opening:
        if (text[from] != '{')
            return Step::Invalid;
        m_expect = Expect::FirstMember;
        m_position = from + 1;
        // `m_position` is saved before recursing, so a `NeedMore` from here resumes after the '{'.
        return next(text, available, complete, member);
    case Expect::FirstMember:
    case Expect::Separator:
        if (text[from] == '}') {
            m_expect = Expect::Nothing;
            m_position = from + 1;
            return next(text, available, complete, member);
        }
        if (m_expect == Expect::Separator) {
            if (text[from] != ',')
                return Step::Invalid;
            // A comma must be followed by a name: `{"a":1,}` finds '}' where a quote is needed and
            // is `Invalid`.
            from = skipSpace(text, available, from + 1);
            if (from == available)
                return cutShort;
        }
        break;
    }
    // `m_position` has not moved past the comma, so a call resumed after `NeedMore` scans the
    // comma again with `m_expect` still `Separator`.
    if (text[from] != '"')
        return Step::Invalid;
    Member found;
    found.nameBegin = from;
    found.nameEnd = stringEnd(text, available, from);
    if (found.nameEnd == kNotFound)
        return cutShort;
    from = skipSpace(text, available, found.nameEnd);
    if (from == available)
        return cutShort;
    if (text[from] != ':')
        return Step::Invalid;
    from = skipSpace(text, available, from + 1);
    if (from == available)
        return cutShort;
    found.valueBegin = from;
    found.valueEnd = valueEnd(text, available, from);
    // A number or literal that runs into the end may go on too.
    if (found.valueEnd == kNotFound || found.valueEnd == available)
        return cutShort;
    member = found;
    m_expect = Expect::Separator;
    // `m_position` only moves past whole members or brackets, so callers may drop the bytes before
    // `position()` without losing part of a member.
    m_position = found.valueEnd;
    return Step::Member;
}
