/*
 * Keeps the table that maps each fuzz target's name to its entry point, which fuzzTargets exposes
 * and fuzzTarget searches, along with two run-wide helpers. fuzzQuiet routes the protocol module's
 * console and Qt's messages to handlers that drop them, and fuzzCheck aborts with the expectation
 * printed when a condition fails.
 */
#include "FuzzTargets.h"

#include "sysex/SysExConsole.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr FuzzTarget kTargets[] = {
    {"sysex_receiver", fuzzSysExReceiver},
    {"sysex_firmware", fuzzFirmwareFile},
    {"sysex_statements", fuzzAttributeStatements},
    {"sysex_composer", fuzzComposerInput},
    {"midi_stream", fuzzMidiStream},
    {"device_receive", fuzzDeviceReceive},
    {"json_reader", fuzzJsonReader},
    {"entry_reader", fuzzEntryReader},
};

void discardConsole(const char *, void *)
{}

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &)
{}

} // namespace

std::span<const FuzzTarget> fuzzTargets()
{
    return kTargets;
}

FuzzEntry fuzzTarget(std::string_view name)
{
    for (const FuzzTarget &target : kTargets) {
        // The first entry with an equal name wins; an unknown name falls through to nullptr.
        if (name == target.name)
            return target.entry;
    }
    return nullptr;
}

void fuzzQuiet()
{
    sysex::sysex_set_console_sink(discardConsole, nullptr);
    qInstallMessageHandler(discardMessage);
}

void fuzzCheck(bool condition, const char *expected)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", expected);
    std::abort();
}
