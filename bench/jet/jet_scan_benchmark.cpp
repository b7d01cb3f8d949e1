// The per-row budget of a whole conversion: reading big.mdb's Facts table (300,000 rows,
// 9 columns) with every value decoded exactly, beside mdb-export of the same table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dao/jet_engine.h"

namespace {

const std::string big_mdb = std::string(MRV_FIXTURES_DIR) + "/access/big.mdb";

// Without the fixture a benchmark is skipped with its path rather than measuring a failure.
bool big_mdb_present(benchmark::State& state) {
    if (std::filesystem::exists(big_mdb)) {
        return true;
    }
    state.SkipWithError(("missing fixture " + big_mdb).c_str());
    return false;
}

void scan_facts_with_exact_values(benchmark::State& state) {
    if (!big_mdb_present(state)) {
        return;
    }
    auto engine = jet_engine::create(0);
    auto database = engine->open_database(big_mdb, false, true, u"");
    std::int64_t rows = 0;
    for (auto _ : state) {
        auto recordset = database->open_recordset(u"Facts");
        for (; !recordset->eof(); recordset->move_next()) {
            for (std::size_t i = 0; i < recordset->field_count(); ++i) {
                benchmark::DoNotOptimize(&recordset->value(i));
            }
            ++rows;
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(scan_facts_with_exact_values)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void mdb_export_facts(benchmark::State& state) {
    if (!big_mdb_present(state)) {
        return;
    }
    const std::string command = "mdb-export '" + big_mdb + "' Facts > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("mdb-export failed");
            return;
        }
    }
    state.counters["rows/s"] = benchmark::Counter(
        300000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(mdb_export_facts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
