#pragma once

#include <QString>

// Texts that many loaded values share for the rest of the program: member
// names and short texts of the JSON files read. An interned text carries no
// reference count, so taking a copy of one and letting a copy go touch no
// shared memory and take no atomic operation: a large library's million
// entries each take their name and often a text when built, and let them go
// when freed.
//
// Interned texts are never freed. The table takes at most kMostTexts of them
// and kMostCharacters characters in all, whatever the files hold, in memory
// of its own outside the C heap, so that it never sits between the blocks
// that a library loaded and freed leaves there. A text past either bound
// comes back as it was given.
class InternedTexts
{
public:
    static constexpr qsizetype kMostTexts = 32 * 1024;
    static constexpr qsizetype kMostCharacters = 1024 * 1024;

    // A text equal to text, the interned one where the table has it or
    // takes it; an empty text comes back as it was. Safe on any thread.
    static QString intern(const QString &text);
};
