// The benchmark program: Google Benchmark's run, then every figure against its target. The exit
// status is 1 when a target was missed.

#include <benchmark/benchmark.h>

#include <iostream>

#include "bench/targets.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return PrintTargetSummary(std::cout) ? 0 : 1;
}
