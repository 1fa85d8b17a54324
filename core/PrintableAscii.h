#pragma once

namespace trevasko {

// The characters the device's display shows: printable ASCII, space to '~'.
constexpr bool isPrintableAscii(char32_t c)
{
    return c >= 0x20 && c <= 0x7E;
}

} // namespace trevasko
