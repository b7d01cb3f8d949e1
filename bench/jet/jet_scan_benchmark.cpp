// The per-row budget of a whole conversion: reading big.mdb's Facts table (300,000 rows,
// 9 columns) with every value decoded exactly, beside mdb-export of the same table.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_big_mdb.h"
#include "dao/jet/jet_engine.h"

namespace {

void scan_facts_with_exact_values(benchmark::State& state) {
    if (!bench_big_mdb_present(state)) {
        return;
    }
    auto engine = jet_engine::create(0);
    auto database = engine->open_database(bench_big_mdb(), false, true, u"");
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

BENCHMARK(mdb_export_facts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
