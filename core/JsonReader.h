#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <functional>
#include <memory>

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
// many as the process has cores, at most four unless members are kept as
// their text), each over a run of members,
// once the calling thread has read the file.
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

    // Asked for each member of a text that is one object, on whichever
    // thread reads that member and possibly on several at once, with the
    // member's name and the text of its value: a valid value it returns is
    // the member's value, and the text is not parsed; an invalid one leaves
    // the text to the parser. A text read this way builds no values for the
    // members kept.
    using MemberKeeper = std::function<QVariant(const QString &name, QByteArrayView text)>;
    void setMemberKeeper(MemberKeeper keeper) { m_keeper = std::move(keeper); }

    // Reads the device from its current position to the end and parses that.
    // bytesRead, when given, receives how many bytes were read.
    QVariant read(QIODevice &device, bool *ok = nullptr, qint64 *bytesRead = nullptr) const;

private:
    MemberKeeper m_keeper;
};

// Reads small texts one after another on one thread, each much like the one
// before (the presets of a library, expanded as they are used), as
// JsonReader::parse reads them: its parser's buffers and the names and short
// texts it has met are kept from one text to the next, so a text like the
// one before takes little fresh memory and time.
class JsonTextReader
{
public:
    JsonTextReader();
    ~JsonTextReader();
    JsonTextReader(const JsonTextReader &) = delete;
    JsonTextReader &operator=(const JsonTextReader &) = delete;

    QVariant parse(QByteArrayView text, bool *ok = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
