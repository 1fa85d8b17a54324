#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

class QIODevice;

// Reads any JSON text into QVariant values:
// - a number without fraction or exponent is a quint64, or a qint64 when it is
//   negative; a number with a fraction or exponent is a double, so "1.0" stays
//   a real and "1" stays an integer;
// - true/false are bools, strings QStrings, null an invalid QVariant;
// - objects are QVariantMaps (the last of repeated member names wins), arrays
//   QVariantLists.
// Beyond strict JSON, as library files have them: strings may hold the control
// characters U+0001..U+001F as they are, and a UTF-8 byte-order mark before
// the text is skipped.
// Every member name and short string is one shared QString per reading
// thread, which keeps large preset libraries small in memory. A large object
// text is read by a few threads at once (as
// many as the process has cores, at most four), each over a run of members;
// while the calling thread reads such a file, the others take in memory for
// their heaps (HeapReserve).
// A file that one thread reads is taken from its device a window at a time,
// each member parsed as soon as it is there.
class JsonReader
{
public:
    // Zeroed bytes the parser may read past the end of the text.
    static constexpr qsizetype kPadding = 64;

    // The value of text, or an invalid QVariant with *ok false when text is
    // not one complete JSON value.
    QVariant parse(QByteArrayView text, bool *ok = nullptr) const;

    // Reads the device from its current position to the end and parses that.
    // bytesRead, when given, receives how many bytes were read.
    QVariant read(QIODevice &device, bool *ok = nullptr, qint64 *bytesRead = nullptr) const;
};
