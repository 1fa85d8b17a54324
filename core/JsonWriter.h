#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

// Writes JSON in the one-line layout every file of the program uses:
//
//   { "a" : 1, "b" : { "c" : 1.0, "d" : "caf\u00e9" }, "e" : {  } }
//
// Objects are "{ " members joined by ", " then " }" (so an empty one is
// "{  }"), each member "name" : value, with members in the map's key order
// (ascending UTF-16 code units). Arrays are laid out the same way with
// brackets. Integers and truth values are written as such, reals with six
// significant digits and ".0" appended when the digits alone would read as an
// integer, an invalid value as null. Every character above U+007F becomes a
// lower-case \u escape per UTF-16 unit, so the text is plain ASCII; there is no
// line break at the end. Stored files depend on this layout byte for byte.
class JsonWriter
{
public:
    // The deepest level a value may have in a file, counting itself and every
    // object or array around it (a scalar inside 1024 arrays is at level
    // 1025); the reader refuses anything deeper.
    static constexpr int kMaxLevels = 1024;

    // The JSON text of value. A value JSON cannot carry (a real that is not
    // finite) or a value deeper than kMaxLevels makes the whole result a null
    // byte array and sets *ok to false, so that no caller ever writes a file
    // it could not read back.
    QByteArray serialize(const QVariant &value, bool *ok = nullptr) const;

    // Whether serialize would write value as a member enclosingLevels
    // objects or arrays deep in a file, without writing it.
    static bool fitsInFile(const QVariant &value, int enclosingLevels = 0);

    // Whether text is exactly what serialize writes for the value the
    // reader reads from it, so that the text can stand for that value in a
    // file. A no may be a text the writer would write (names with escapes,
    // halves of character pairs, deep nesting), never the reverse. When
    // memberValue is given and text is an object, it receives the text of
    // the object's own member named memberName (empty when there is none).
    static bool isWriterText(QByteArrayView text,
                             QByteArrayView memberName = {},
                             QByteArrayView *memberValue = nullptr);

    // The real as it appears in a file: format 'g', precision 6, ".0" added
    // when neither '.' nor 'e' is present. The real must be finite.
    static QByteArray formatReal(double value);
};
