/*
 * Sends the module's printf-style diagnostics to an installed sink, or to standard output when
 * none is set, and interns symbol texts in one process-wide set. sysex_print formats into a stack
 * buffer and allocates only for longer text; outlet_anything builds one line from an atom list and
 * passes it through sysex_print, so a sink captures it too.
 */
#include "sysex/SysExConsole.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_set>

namespace sysex {

namespace {
SysExConsoleSink consoleSink = nullptr;
void *consoleUser = nullptr;

std::unordered_set<std::string> &symbolTable()
{
    // Nodes of an unordered_set never move, so c_str() of an entry is a
    // stable symbol for the life of the process.
    static std::unordered_set<std::string> symbols;
    return symbols;
}
} // namespace

void sysex_print(const char *format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf consumes args, so a fresh copy is kept for the second pass that long
    // text needs.
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string text;
    if (needed < 0) {
        va_end(copy);
        return;
    }
    if (size_t(needed) < sizeof small) {
        text.assign(small, size_t(needed));
    } else {
        // For example, with needed at 600 the string grows to 601 to hold the terminator, then is
        // trimmed back to 600.
        text.resize(size_t(needed) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(size_t(needed));
    }
    va_end(copy);
    if (consoleSink) {
        consoleSink(text.c_str(), consoleUser);
    } else {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
}

void sysex_set_console_sink(SysExConsoleSink sink, void *user)
{
    consoleSink = sink;
    consoleUser = user;
}

const char *add_symbol(const char *text)
{
    // A null text interns as the empty string; emplace on a duplicate returns the existing entry,
    // so equal texts share one pointer.
    return symbolTable().emplace(text ? text : "").first->c_str();
}

const char *gensym(const char *text)
{
    return add_symbol(text);
}

int outlet_anything(void *, const char *, int count, const Atom *atoms)
{
    std::string line;
    char item[64];
    for (int i = 0; i < count; ++i) {
        switch (atoms[i].a_type) {
        case A_LONG:
            // The cast to long long keeps %lld correct whatever width w_long has.
            std::snprintf(item, sizeof item, " %lld", static_cast<long long>(atoms[i].a_w.w_long));
            line += item;
            break;
        case A_SYM:
            line += ' ';
            line += atoms[i].a_w.w_sym ? atoms[i].a_w.w_sym : "";
            break;
        default:
            std::snprintf(item, sizeof item, " unknown type[%d]", atoms[i].a_type);
            line += item;
            break;
        }
    }
    sysex_print("%s\n", line.c_str());
    return 0;
}

} // namespace sysex
