#pragma once

// Fuzz entry points of the protocol module and the composer. libFuzzer
// drivers (built with clang) and the corpus replay test (any compiler) call
// the same functions. Each returns 0 and must never crash, hang or leak,
// whatever the bytes.

#include <cstddef>
#include <cstdint>

// Bytes from the device: the receiver and the firmware identity byte feed.
int fuzzSysExReceiver(const std::uint8_t *data, std::size_t size);
// A firmware file: the load-time check and identity parse.
int fuzzFirmwareFile(const std::uint8_t *data, std::size_t size);
// Attribute statements decoded from the bytes, then "download".
int fuzzAttributeStatements(const std::uint8_t *data, std::size_t size);
// JSON text read into a setlist of preset maps and a settings document, then
// composed and built.
int fuzzComposerInput(const std::uint8_t *data, std::size_t size);

// Silences the module's console for the run (fuzzing prints nothing).
void fuzzQuietConsole();
