#pragma once

// big.mdb's Facts table (300,000 rows, 9 columns), the table the per-row budget is measured
// on, and mdb-export of it as the yardstick every scan is set beside.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& bench_big_mdb() {
    static const std::string path = std::string(MRV_FIXTURES_DIR) + "/access/big.mdb";
    return path;
}

constexpr std::int64_t bench_facts_rows = 300000;

// Without the fixture a benchmark is skipped with its path rather than measuring a failure.
inline bool bench_big_mdb_present(benchmark::State& state) {
    if (std::filesystem::exists(bench_big_mdb())) {
        return true;
    }
    state.SkipWithError(("missing fixture " + bench_big_mdb()).c_str());
    return false;
}

inline void mdb_export_facts(benchmark::State& state) {
    if (!bench_big_mdb_present(state)) {
        return;
    }
    const std::string command = "mdb-export '" + bench_big_mdb() + "' Facts > /dev/null";
    std::int64_t rows = 0;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("mdb-export failed");
            return;
        }
        rows += bench_facts_rows;
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
