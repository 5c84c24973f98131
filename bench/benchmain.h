#pragma once

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <cstdio>
#include <iostream>

// Runs the registered benchmarks on a Qt event loop. The program's diagnostic
// lines on standard output would drown the report, so the report goes to
// standard error and standard output to /dev/null.
inline int benchMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter bericht;
    bericht.SetOutputStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&bericht);
    return 0;
}
