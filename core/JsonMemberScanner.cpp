#include "core/JsonMemberScanner.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr size_t notFound = size_t(-1);

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

size_t skipSpace(const char *text, size_t size, size_t at)
{
    while (at < size && isSpace(text[at]))
        ++at;
    return at;
}

// Just past the string whose opening quote is at `at`.
size_t stringEnd(const char *text, size_t size, size_t at)
{
    for (size_t from = at + 1; from < size;) {
        const auto *quote = static_cast<const char *>(std::memchr(text + from, '"', size - from));
        if (!quote)
            return notFound;
        const size_t end = size_t(quote - text);
        // An odd run of backslashes escapes the quote; the opening quote
        // ends the run at the latest.
        size_t backslashes = 0;
        while (text[end - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return end + 1;
        from = end + 1;
    }
    return notFound;
}

// One step of the bracket count; returns true when the value has ended.
// Backslashes outside strings are not JSON and are left to the parser.
inline bool step(char c, bool &inString, size_t &depth)
{
    if (inString) {
        if (c == '"')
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

// Just past the object or array that opens at `at`. Library files are
// mostly names and numbers between a few structural characters, so whole
// blocks are searched for the characters that matter.
size_t containerEnd(const char *text, size_t size, size_t at)
{
    bool inString = false;
    size_t depth = 0;
    size_t i = at;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i openBrace = _mm_set1_epi8('{');
    const __m128i closeBrace = _mm_set1_epi8('}');
    const __m128i openBracket = _mm_set1_epi8('[');
    const __m128i closeBracket = _mm_set1_epi8(']');
    while (i < size) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                _mm_or_si128(_mm_cmpeq_epi8(block, openBrace), _mm_cmpeq_epi8(block, closeBrace))),
            _mm_or_si128(_mm_cmpeq_epi8(block, openBracket), _mm_cmpeq_epi8(block, closeBracket)));
        unsigned mask = unsigned(_mm_movemask_epi8(hits));
        size_t next = i + 16;
        while (mask != 0) {
            const size_t position = i + size_t(__builtin_ctz(mask));
            if (position >= size)
                return notFound;
            const char c = text[position];
            if (c == '\\' && inString) {
                // The escaped character may be a quote: go on after it.
                next = position + 2;
                break;
            }
            if (step(c, inString, depth))
                return position + 1;
            mask &= mask - 1;
        }
        i = next;
    }
    return notFound;
#else
    for (; i < size; ++i) {
        const char c = text[i];
        if (c == '\\' && inString)
            ++i;
        else if (step(c, inString, depth))
            return i + 1;
    }
    return notFound;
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
    members.clear();
    size_t at = skipSpace(text, size, 0);
    if (at == size || text[at] != '{')
        return false;
    at = skipSpace(text, size, at + 1);
    if (at < size && text[at] == '}')
        return skipSpace(text, size, at + 1) == size;
    for (;;) {
        Member member;
        if (at >= size || text[at] != '"')
            return false;
        member.nameBegin = at;
        member.nameEnd = stringEnd(text, size, at);
        if (member.nameEnd == notFound)
            return false;
        at = skipSpace(text, size, member.nameEnd);
        if (at >= size || text[at] != ':')
            return false;
        at = skipSpace(text, size, at + 1);
        if (at >= size)
            return false;
        member.valueBegin = at;
        member.valueEnd = valueEnd(text, size, at);
        if (member.valueEnd == notFound)
            return false;
        members.push_back(member);
        at = skipSpace(text, size, member.valueEnd);
        if (at >= size)
            return false;
        if (text[at] == '}')
            return skipSpace(text, size, at + 1) == size;
        if (text[at] != ',')
            return false;
        at = skipSpace(text, size, at + 1);
    }
}
