#pragma once

#include <QString>
#include <QStringView>

namespace trevasko {

// The characters the device's display shows: printable ASCII, space to '~'.
constexpr bool isPrintableAscii(char32_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

// The text with every character the display cannot show dropped, each
// UTF-16 unit judged on its own (both halves of a surrogate pair go): the
// one rule a name or prefix field and the engine's recall of one share.
inline QString printableAsciiOnly(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isPrintableAscii(c.unicode()))
            kept.append(c);
    }
    return kept;
}

} // namespace trevasko
