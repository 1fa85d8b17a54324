// libFuzzer driver; SYSEX_FUZZ_TARGET names the entry point to drive.

#include "SysExFuzzTargets.h"

#include <QtGlobal>

#include <cstdlib>

namespace {
void quietQt(QtMsgType, const QMessageLogContext &, const QString &)
{}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietConsole();
    qInstallMessageHandler(quietQt);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return SYSEX_FUZZ_TARGET(data, size);
}
