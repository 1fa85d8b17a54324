#pragma once

// One typed argument of an attribute statement. Symbols are interned texts
// (see gensym), so two symbols with equal text are the same pointer.

#include <cstdint>

namespace sysex {

enum AtomType : std::int16_t {
    A_LONG = 1,  // signed 64-bit integer
    A_FLOAT = 2, // single-precision real
    A_SYM = 3,   // interned text
};

struct Atom
{
    std::int16_t a_type = 0;
    union {
        std::int64_t w_long;
        float w_float;
        const char *w_sym;
    } a_w{0};
};

inline Atom atom_long(std::int64_t value)
{
    Atom a;
    a.a_type = A_LONG;
    a.a_w.w_long = value;
    return a;
}

inline Atom atom_float(float value)
{
    Atom a;
    a.a_type = A_FLOAT;
    a.a_w.w_float = value;
    return a;
}

// text must already be interned (gensym) or otherwise outlive the atom.
inline Atom atom_sym(const char *text)
{
    Atom a;
    a.a_type = A_SYM;
    a.a_w.w_sym = text;
    return a;
}

} // namespace sysex
