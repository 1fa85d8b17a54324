#pragma once

// The protocol module's console: its diagnostics ("bad crc", the
// duplicate-scene and key-translation lines, the modline-limit report, ...)
// go to standard output, where the device tools print them. A sink can
// be installed to capture them (tests, developer tools).
//
// Also the module's small message-passing host: symbol interning and an
// outlet that prints atom lists.

#include "sysex/Atom.h"

namespace sysex {

// printf-style; the text goes to the sink, or to standard output (flushed).
void sysex_print(const char *format, ...) __attribute__((format(printf, 1, 2)));

using SysExConsoleSink = void (*)(const char *text, void *user);
// nullptr restores standard output.
void sysex_set_console_sink(SysExConsoleSink sink, void *user);

// The symbol of a text: equal texts give the same pointer. Symbols live for
// the whole process.
const char *gensym(const char *text);
const char *add_symbol(const char *text);
// Prints " %ld" for an integer, " %s" for a symbol, " unknown type[%d]" for
// anything else, then a line break; outlet and selector are not printed.
int outlet_anything(void *outlet, const char *selector, int count, const Atom *atoms);

} // namespace sysex
