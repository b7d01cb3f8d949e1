#include <benchmark/benchmark.h>

#include <string>

#include "dao/sql/jet_sql_session.h"

namespace {

constexpr int fact_rows = 300000;

// Rows made on the fly, so that the figures are the query engine's own: 9 columns of the
// types of big.mdb Facts (Long, Text, Long, Double, Currency, Date, Yes/No, Integer, Memo).
class facts_source : public jet_sql_table_source {
  public:
    facts_source() {
        facts_.name = u"Facts";
        facts_.columns = {{u"ID", jet_sql_long, 4},         {u"Label", jet_sql_text, 50},
                          {u"Num", jet_sql_long, 4},        {u"Val", jet_sql_double, 8},
                          {u"Amount", jet_sql_currency, 8}, {u"At", jet_sql_date, 8},
                          {u"Flag", jet_sql_boolean, 1},    {u"Small", jet_sql_integer, 2},
                          {u"Note", jet_sql_memo, 0}};
    }

    const jet_sql_table_info* find_table(std::u16string_view name) override {
        return name == u"Facts" ? &facts_ : nullptr;
    }

    void read_rows(const jet_sql_table_info&, std::span<const int> columns,
                   jet_sql_row_sink& sink) override {
        std::u16string label = u"label-000000";
        std::u16string note = u"a note of some thirty characters ";
        for (int row = 1; row <= fact_rows; ++row) {
            int digits = row;
            for (size_t i = label.size(); i-- > 6;) {
                label[i] = static_cast<char16_t>(u'0' + digits % 10);
                digits /= 10;
            }
            note.back() = static_cast<char16_t>(u'a' + row % 26);
            for (int column : columns) {
                switch (column) {
                    case 0:
                        sink.put_integer(row);
                        break;
                    case 1:
                        sink.put_text(label);
                        break;
                    case 2:
                        sink.put_integer((row * 7919) % fact_rows + 1);
                        break;
                    case 3:
                        sink.put_real(row * 0.37);
                        break;
                    case 4:
                        sink.put_currency(static_cast<std::int64_t>(row) * 12345);
                        break;
                    case 5:
                        sink.put_date(36526.0 + row / 1000.0);
                        break;
                    case 6:
                        sink.put_boolean(row % 2 == 0);
                        break;
                    case 7:
                        sink.put_integer(row % 1000);
                        break;
                    default:
                        if (row % 10 == 0) {
                            sink.put_null();
                        } else {
                            sink.put_text(note);
                        }
                        break;
                }
            }
            sink.end_row();
        }
    }

  private:
    jet_sql_table_info facts_;
};

// The copy of every column (what "SELECT * FROM Facts" costs first), then the count.
void copy_all_columns(benchmark::State& state) {
    facts_source source;
    for (auto _ : state) {
        jet_sql_session session(source);
        benchmark::DoNotOptimize(session.count_rows(u"SELECT * FROM Facts"));
    }
    state.SetItemsProcessed(state.iterations() * fact_rows);
}
BENCHMARK(copy_all_columns)->Unit(benchmark::kMillisecond);

// Every value of every row read through the cursor as the Access side reads it; the count
// of those that are not NULL.
std::int64_t read_all_values(jet_sql_session& session) {
    auto cursor = session.open(u"SELECT * FROM Facts");
    std::int64_t cells = 0;
    while (cursor->next()) {
        for (size_t i = 0; i < cursor->columns().size(); ++i) {
            cells += cursor->value(i).kind != jet_sql_value_kind::null ? 1 : 0;
        }
    }
    return cells;
}

// Copy, then read every value.
void copy_and_read_all(benchmark::State& state) {
    facts_source source;
    for (auto _ : state) {
        jet_sql_session session(source);
        benchmark::DoNotOptimize(read_all_values(session));
    }
    state.SetItemsProcessed(state.iterations() * fact_rows);
}
BENCHMARK(copy_and_read_all)->Unit(benchmark::kMillisecond);

// Reading again from a session's copy: the cursor's own cost.
void read_copied(benchmark::State& state) {
    facts_source source;
    jet_sql_session session(source);
    session.count_rows(u"SELECT * FROM Facts");
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_all_values(session));
    }
    state.SetItemsProcessed(state.iterations() * fact_rows);
}
BENCHMARK(read_copied)->Unit(benchmark::kMillisecond);

void group_by(benchmark::State& state) {
    facts_source source;
    jet_sql_session session(source);
    session.count_rows(u"SELECT Flag, Small, Amount, Label FROM Facts");
    for (auto _ : state) {
        auto cursor = session.open(
            u"SELECT Small, Count(*), Sum(Amount), Max(Label) FROM Facts WHERE Flag = True "
            u"GROUP BY Small");
        int groups = 0;
        while (cursor->next()) {
            ++groups;
        }
        benchmark::DoNotOptimize(groups);
    }
    state.SetItemsProcessed(state.iterations() * fact_rows);
}
BENCHMARK(group_by)->Unit(benchmark::kMillisecond);

// A self-join on a key of 300,000 rows: SQLite indexes the copy for the join by itself.
void self_join(benchmark::State& state) {
    facts_source source;
    jet_sql_session session(source);
    session.count_rows(u"SELECT ID, Num, Label FROM Facts");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            session.count_rows(u"SELECT a.ID FROM Facts AS a INNER JOIN Facts AS b ON a.Num = b.ID "
                               u"WHERE b.Label Like 'label-0*'"));
    }
    state.SetItemsProcessed(state.iterations() * fact_rows);
}
BENCHMARK(self_join)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
