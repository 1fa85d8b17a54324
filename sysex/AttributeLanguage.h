#pragma once

// The attribute language: short statements of typed atoms ("set" "Gain"
// 1.5, "key" 3, ...) that fill an ImageContext's preset records and settings
// block, and "download", which builds the presets and settings images.

#include "sysex/Atom.h"
#include "sysex/ImageContext.h"

#include <cstdint>

namespace sysex {

constexpr int kMaxStatementAtoms = 4;

// Pattern elements for par_match.
enum ParElementType : int {
    PAR_LONG = 1,  // operand ignored
    PAR_FLOAT = 2, // operand ignored
    PAR_SYM = 3,   // operand: keyword, or nullptr for any symbol
    PAR_REST = 8,  // any further atoms
    PAR_END = -1,
};

struct ParElement
{
    int type;
    const char *keyword;
};

// Builds count atoms from (type, value) pairs, where type 1 takes a long
// long, 2 a double (stored as float) and 3 a text, which is interned, then
// runs attribute_process.
void attribute(ImageContext *context, int count, ...);
// Executes one statement; returns whether it matched a pattern.
bool attribute_process(ImageContext *context, int count, const Atom *atoms);
bool par_match(int count, const Atom *atoms, const ParElement *pattern);

// 10 gives 0, 0..9 themselves, 11 and above 10 (the nav pad).
int xlate_key_num(int n);
// Signed 16.16 fixed point, big-endian; saturates at +-32768; NaN gives 0.
void float_fix(unsigned char *out, float r);

} // namespace sysex
