#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ole/ole_number_text.h"
#include "ole/ole_variant.h"
#include "udb/udb_record.h"

namespace {

// The nine cells of a typical row: a key, two texts, a double, currency, a date, a flag,
// a decimal and a NULL.
struct raw_row {
    int key;
    std::u16string name;
    std::u16string city;
    double amount;
    CY price;
    double when;
    bool flag;
    DECIMAL rate;
};

raw_row sample_row(int i) {
    return raw_row{i,
                   u"Customer name " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)),
                   u"Lyon",
                   i * 1.25,
                   CY{i * 10000LL + 1234},
                   36925.0 + i % 1000 + 0.43090277777,
                   i % 2 == 0,
                   DECIMAL{0, 4, 0, 0, static_cast<std::uint64_t>(i) * 12345u}};
}

void fill_cells(const raw_row& row, std::array<ole_variant, 9>& cells) {
    cells[0] = ole_variant(row.key);
    cells[1].attach_wstring(std::u16string_view(row.name));
    cells[2].attach_wstring(std::u16string_view(row.city));
    cells[3] = ole_variant(row.amount);
    cells[4] = ole_variant(row.price);
    cells[5] = ole_variant::from_date_number(row.when);
    cells[6] = ole_variant(row.flag);
    cells[7] = ole_variant(row.rate);
    cells[8].set_null();
}

void BM_build_row(benchmark::State& state) {
    const raw_row row = sample_row(17);
    for (auto _ : state) {
        std::array<ole_variant, 9> cells;
        fill_cells(row, cells);
        benchmark::DoNotOptimize(cells);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_build_row);

// The recordset's way: one row object refilled for every source row.
void BM_refill_record(benchmark::State& state) {
    udb_record record;
    for (int i = 0; i < 9; ++i) {
        record.add(std::make_unique<udb_field>(u"Column name " + std::u16string(1, u'0' + i), 0,
                                               ole_variant(), false, false));
    }
    const raw_row row = sample_row(17);
    for (auto _ : state) {
        record[0].set_value(ole_variant(row.key));
        record[1].attach_wstring(std::u16string_view(row.name));
        record[2].attach_wstring(std::u16string_view(row.city));
        record[3].set_value(ole_variant(row.amount));
        record[4].set_value(ole_variant(row.price));
        record[5].set_value(ole_variant::from_date_number(row.when));
        record[6].set_value(ole_variant(row.flag));
        record[7].set_value(ole_variant(row.rate));
        record[8].set_null();
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_refill_record);

void BM_copy_row(benchmark::State& state) {
    std::array<ole_variant, 9> cells;
    fill_cells(sample_row(17), cells);
    std::array<ole_variant, 9> copy;
    for (auto _ : state) {
        copy = cells;
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_copy_row);

// What the DB2 side does for text-bound columns: the cell's text into a reused buffer.
void BM_row_to_text(benchmark::State& state) {
    std::array<ole_variant, 9> cells;
    fill_cells(sample_row(17), cells);
    std::u16string buffer;
    buffer.reserve(256);
    for (auto _ : state) {
        for (const ole_variant& cell : cells) {
            cell.to_wstring_into(buffer);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_row_to_text);

void BM_decimal_text(benchmark::State& state) {
    DECIMAL value{};
    ole_decimal_from_string(u"-12345678901234.56789012345678", value);
    char out[ole_number_text_capacity];
    for (auto _ : state) {
        benchmark::DoNotOptimize(ole_decimal_format(value, out));
        benchmark::DoNotOptimize(ole_decimal_from_string(u"1234.5678", value));
    }
}
BENCHMARK(BM_decimal_text);

}  // namespace

BENCHMARK_MAIN();
