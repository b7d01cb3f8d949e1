// A full scan of big.mdb Facts (300,000 rows, 9 columns) the way the conversion reads a
// table: dao_recordset reset, then get_item and next until the end, touching every typed
// value; beside mdb-export of the same table. Reports rows per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench_big_mdb.h"
#include "dao/dao_database.h"
#include "dao/dao_engine.h"
#include "tk/text/tk_utf.h"

namespace {

// The engine writes its temporary system database into the current directory.
class scratch_dir {
  public:
    scratch_dir() {
        char pattern[] = "/tmp/dao_bench_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        path_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~scratch_dir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Reads every cell in its type so that no decoding can be skipped.
std::int64_t consume(const udb_record& record) {
    std::int64_t sum = 0;
    for (const auto& field : record) {
        switch (field->vartype()) {
            case VT_I4:
                sum += field->get_i4();
                break;
            case VT_I2:
                sum += field->get_i2();
                break;
            case VT_R8:
                sum += static_cast<std::int64_t>(field->get_r8());
                break;
            case VT_CY:
                sum += field->get_cy().int64;
                break;
            case VT_DATE:
                sum += field->calendar().wDay;
                break;
            case VT_BSTR:
                sum += static_cast<std::int64_t>(field->get_wstring().size());
                break;
            case VT_BOOL:
                sum += field->get_bool();
                break;
            case VT_DECIMAL:
                sum += static_cast<std::int64_t>(field->get_decimal().Lo64);
                break;
            default:
                sum += field->vartype();
                break;
        }
    }
    return sum;
}

void scan_facts_through_dao_recordset(benchmark::State& state) {
    if (!bench_big_mdb_present(state)) {
        return;
    }
    scratch_dir scratch;
    dao_engine engine;
    engine.set_version_if(3);
    engine.set_anonymous_sys_db();
    auto database = engine.open_db(tk_utf8_to_utf16(bench_big_mdb()), 1, u"");
    std::int64_t rows = 0;
    for (auto _ : state) {
        auto recordset = database->get_table(u"Facts", udb_open_read);
        recordset->reset();
        std::int64_t sum = 0;
        while (!recordset->is_eof()) {
            sum += consume(*recordset->get_item());
            recordset->next();
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(scan_facts_through_dao_recordset)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3);

BENCHMARK(mdb_export_facts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
