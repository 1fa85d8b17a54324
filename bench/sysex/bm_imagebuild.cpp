// Cost of the protocol module's hot paths: the checksum, receiving a
// message, and building the largest presets image a setlist can give.

#include "sysex/AttributeLanguage.h"
#include "sysex/FirmwareIdentity.h"
#include "sysex/ImageBuilder.h"
#include "sysex/SysExCodec.h"
#include "sysex/SysExConsole.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace sysex;

namespace {
// Console sink that ignores every message it is given, so the module's console output costs the
// timed loops nothing.
void discard(const char *, void *)
{}

// Hands the statement's atoms to attribute_process as a count and a pointer to the first one; the
// initializer list's storage lasts until the call returns.
void statement(ImageContext *c, std::initializer_list<Atom> atoms)
{
    attribute_process(c, int(atoms.size()), atoms.begin());
}

// A symbol atom for the text, through gensym.
Atom w(const char *text)
{
    return atom_sym(gensym(text));
}

// Sixteen presets of fifty modlines with names: the largest image.
void composeLargest(ImageContext *c)
{
    // Per preset that is 2 statements plus 10 keys of 3 + 5 × 5, so 282, and 4512 statements for
    // all 16 presets.
    for (int p = 0; p < 16; ++p) {
        statement(c, {w("preset"), atom_long(p)});
        statement(c, {w("set"), w("Scene_Name"), w("SCNE")});
        for (int key = 1; key <= 10; ++key) {
            statement(c, {w("key"), atom_long(key)});
            statement(c, {w("set"), w("Key_Name"), w("NAME")});
            statement(c, {w("set"), w("Prefix_Name"), w("PX")});
            for (int m = 1; m <= 5; ++m) {
                statement(c, {w("set"), w("Modline"), atom_long(m)});
                statement(c, {w("set"), w("On"), atom_long(1)});
                statement(
                    c, {w("set"), w("Source"), w(m == 1 ? "Modline 3 Output" : "Pressure Live")});
                statement(c, {w("set"), w("Gain"), atom_float(1.5f)});
                statement(c, {w("set"), w("Destination"), w("CC")});
            }
        }
    }
}

void BM_Checksum(benchmark::State &state)
{
    // Filled with i * 7 cut to a byte, so the values cycle: i = 37 gives 259, stored as 3.
    std::vector<unsigned char> data(31875);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc_of(data.data(), int(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Checksum);

void BM_LargestImage(benchmark::State &state)
{
    // Every iteration builds a fresh context, composes the sixteen presets and downloads, so the
    // time covers the whole build; imageLength is the global the download leaves set, and the
    // counter reports the last one.
    sysex_set_console_sink(discard, nullptr);
    for (auto _ : state) {
        ImageContext *c = trevasko_init();
        composeLargest(c);
        statement(c, {w("download")});
        benchmark::DoNotOptimize(imageLength);
        trevasko_free(c);
    }
    state.counters["image_bytes"] = imageLength;
    free_standalone_image();
    free_standalone_settings();
    sysex_set_console_sink(nullptr, nullptr);
}
BENCHMARK(BM_LargestImage)->Unit(benchmark::kMillisecond);

void BM_ReceiveImage(benchmark::State &state)
{
    sysex_set_console_sink(discard, nullptr);
    ImageContext *c = trevasko_init();
    composeLargest(c);
    statement(c, {w("download")});
    // A copy of the built image, so the loop keeps reading one buffer of its own after the context
    // has done its work.
    std::vector<unsigned char> message(image, image + imageLength);
    for (auto _ : state) {
        FirmwareStatus status;
        // sx_init runs before every pass, so each receive starts after the same initialisation,
        // not after the state the previous pass left.
        sx_init();
        trevasko_midi_process_all(c, &status, message.data(), int(message.size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(message.size()));
    trevasko_free(c);
    // The global image and settings are freed and the sink restored only after the loop, as the
    // previous benchmark also does.
    free_standalone_image();
    free_standalone_settings();
    sysex_set_console_sink(nullptr, nullptr);
}
BENCHMARK(BM_ReceiveImage);
} // namespace

// Google Benchmark's own main() runs every benchmark registered above.
BENCHMARK_MAIN();
