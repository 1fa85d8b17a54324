#pragma once

#include <QByteArray>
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
    // The JSON text of value. A value JSON cannot carry (a real that is not
    // finite) makes the whole result a null byte array and sets *ok to false,
    // so that no caller ever writes a file it could not read back.
    QByteArray serialize(const QVariant &value, bool *ok = nullptr) const;

    // The real as it appears in a file: format 'g', precision 6, ".0" added
    // when neither '.' nor 'e' is present. The real must be finite.
    static QByteArray formatReal(double value);
};
