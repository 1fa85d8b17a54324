#pragma once

// The steps every benchmark program's main() shares. Each program builds its
// own application object (with or without widgets, with its own look and
// logging rules) before runBenchmarks(), so that Qt takes its arguments
// before Google Benchmark reads the rest.

// Widgets are built on the offscreen platform unless the caller chose one:
// a benchmark needs no screen. Call before the application object is built.
void useOffscreenPlatformUnlessSet();

// Runs the benchmarks the command line selects and returns main()'s exit
// status: 1 for an argument neither Qt nor Google Benchmark took.
int runBenchmarks(int &argc, char **argv);
