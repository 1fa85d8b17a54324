#pragma once

// The fuzz entry points, one beside each parser that takes bytes from
// outside the program. The libFuzzer drivers (built with clang, FuzzMain.cpp)
// and the corpus replay that every build runs as its tests (tests/fuzz) call
// the same functions. Each returns 0 and must never crash, hang or leak,
// whatever the bytes; a broken promise of the parser it drives (a rule its
// header states) ends the run through fuzzCheck.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

using FuzzEntry = int (*)(const std::uint8_t *data, std::size_t size);

struct FuzzTarget
{
    // The driver is fuzz_<name>; its seed corpus is tests/fuzz/<name>/corpus.
    const char *name;
    FuzzEntry entry;
};

// Every entry point by name.
std::span<const FuzzTarget> fuzzTargets();
FuzzEntry fuzzTarget(std::string_view name);

// Silences the protocol module's console and Qt's messages for the run
// (fuzzing prints nothing but what fails).
void fuzzQuiet();

// Ends the run with what was expected when condition is false: an abort,
// which libFuzzer reports as a crash with its input saved.
void fuzzCheck(bool condition, const char *expected);

// Bytes from the device: the receiver and the firmware identity byte feed.
int fuzzSysExReceiver(const std::uint8_t *data, std::size_t size);
// A firmware file: the load-time check and identity parse.
int fuzzFirmwareFile(const std::uint8_t *data, std::size_t size);
// Attribute statements decoded from the bytes, then "download".
int fuzzAttributeStatements(const std::uint8_t *data, std::size_t size);
// JSON text read into a setlist of preset maps and a settings document, then
// composed and built.
int fuzzComposerInput(const std::uint8_t *data, std::size_t size);

// A MIDI byte stream cut into packets, whole and in pieces; packets cut
// again as a send does.
int fuzzMidiStream(const std::uint8_t *data, std::size_t size);
// Packets as the device link receives them (or sequencer events turned into
// packets): system-exclusive messages assembled, the rest read as sensor
// values.
int fuzzDeviceReceive(const std::uint8_t *data, std::size_t size);

// A JSON text read from memory, from a file-like device and from a stream,
// and written back.
int fuzzJsonReader(const std::uint8_t *data, std::size_t size);
// Recalled entries (a JSON text's values) read by every rule a field has.
int fuzzEntryReader(const std::uint8_t *data, std::size_t size);
