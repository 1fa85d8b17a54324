#pragma once

#include <cstddef>
#include <vector>

// Finds where the members of a text that is one JSON object lie, without
// building anything, so that each member's value can be parsed on its own
// (and several at once) with small parser buffers. The scan checks the
// object's own punctuation and white space; names and values are only
// delimited, their content is left to the parser.
class JsonMemberScanner
{
public:
    struct Member
    {
        // The name with its quotes, and the value, as [begin, end) offsets.
        size_t nameBegin = 0;
        size_t nameEnd = 0;
        size_t valueBegin = 0;
        size_t valueEnd = 0;
    };

    // The members of text in order, or false when text is not laid out as
    // one object (another kind of value, stray or missing punctuation, a
    // text cut short). text must stay readable for 64 bytes past its end.
    static bool scan(const char *text, size_t size, std::vector<Member> &members);

    enum class Step {
        // member holds the next member.
        Member,
        // The object and the white space after it are complete.
        End,
        // The text available ends inside what comes next.
        NeedMore,
        // The text is not laid out as one object.
        Invalid,
    };

    // The same one member at a time, for a text that arrives in pieces:
    // text[0, available) is what has arrived (readable for 64 bytes past it),
    // complete whether that is all. After NeedMore the caller may drop the
    // first position() bytes, then calls dropped() with their count, and
    // calls next() again once more has arrived.
    Step next(const char *text, size_t available, bool complete, Member &member);
    size_t position() const { return m_position; }
    void dropped(size_t count) { m_position -= count; }

private:
    enum class Expect { Opening, FirstMember, Separator, Nothing };

    Expect m_expect = Expect::Opening;
    size_t m_position = 0;
};
