// libFuzzer driver; FUZZ_TARGET names the entry point to drive.

#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace {
FuzzEntry entry = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuiet();
    entry = fuzzTarget(FUZZ_TARGET);
    if (!entry) {
        std::fprintf(stderr, "no fuzz target named %s\n", FUZZ_TARGET);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return entry(data, size);
}
