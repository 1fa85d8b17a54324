/*
 * Sets the offscreen Qt platform only when none was chosen, and runs the selected benchmarks,
 * failing on arguments Google Benchmark leaves unrecognized.
 */
#include "BenchmarkMain.h"

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

void useOffscreenPlatformUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
