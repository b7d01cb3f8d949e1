#pragma once

// An Access table source held in memory, for the query engine's tests.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dao/sql/common/jet_sql_date.h"
#include "dao/sql/jet_sql_table_source.h"

struct jet_sql_test_cell {
    enum kind_t { null, integer, real, currency, date, text, decimal, bytes } kind = null;
    std::int64_t integer_value = 0;
    double real_value = 0;
    std::u16string text_value;
    std::string decimal_value;
    std::vector<std::uint8_t> bytes_value;
};

inline jet_sql_test_cell null_cell() {
    return {};
}
inline jet_sql_test_cell int_cell(std::int64_t value) {
    jet_sql_test_cell c;
    c.kind = jet_sql_test_cell::integer;
    c.integer_value = value;
    return c;
}
inline jet_sql_test_cell real_cell(double value) {
    jet_sql_test_cell c;
    c.kind = jet_sql_test_cell::real;
    c.real_value = value;
    return c;
}
// Currency in ten-thousandths.
inline jet_sql_test_cell money_cell(std::int64_t ten_thousandths) {
    jet_sql_test_cell c;
    c.kind = jet_sql_test_cell::currency;
    c.integer_value = ten_thousandths;
    return c;
}
inline jet_sql_test_cell date_cell(int year, int month, int day, int hour = 0, int minute = 0,
                                   int second = 0) {
    jet_sql_test_cell c;
    c.kind = jet_sql_test_cell::date;
    c.real_value = jet_sql_date_value({year, month, day, hour, minute, second, 0});
    return c;
}
inline jet_sql_test_cell text_cell(std::u16string value) {
    jet_sql_test_cell c;
    c.kind = jet_sql_test_cell::text;
    c.text_value = std::move(value);
    return c;
}
inline jet_sql_test_cell decimal_cell(std::string digits) {
    jet_sql_test_cell c;
    c.kind = jet_sql_test_cell::decimal;
    c.decimal_value = std::move(digits);
    return c;
}
inline jet_sql_test_cell bytes_cell(std::vector<std::uint8_t> value) {
    jet_sql_test_cell c;
    c.kind = jet_sql_test_cell::bytes;
    c.bytes_value = std::move(value);
    return c;
}

class jet_sql_memory_source : public jet_sql_table_source {
  public:
    using row = std::vector<jet_sql_test_cell>;

    void add_table(std::u16string name, std::vector<jet_sql_source_column> columns,
                   std::vector<row> rows) {
        tables_.push_back({{std::move(name), std::move(columns)}, std::move(rows), 0, {}});
    }

    // A query the database keeps, by its SQL text.
    void add_saved_query(std::u16string name, std::u16string sql) {
        saved_queries_.emplace_back(std::move(name), std::move(sql));
    }
    std::optional<std::u16string> find_saved_query(std::u16string_view name) override {
        for (const auto& [saved, sql] : saved_queries_) {
            if (same(saved, name)) {
                return sql;
            }
        }
        return std::nullopt;
    }

    const jet_sql_table_info* find_table(std::u16string_view name) override {
        for (const auto& table : tables_) {
            if (same(table.info.name, name)) {
                return &table.info;
            }
        }
        return nullptr;
    }

    void read_rows(const jet_sql_table_info& info, std::span<const int> columns,
                   jet_sql_row_sink& sink) override {
        for (auto& table : tables_) {
            if (&table.info != &info) {
                continue;
            }
            ++table.reads;
            table.last_columns.assign(columns.begin(), columns.end());
            size_t count = 0;
            for (const auto& cells : table.rows) {
                if (fail_after_ >= 0 && static_cast<std::int64_t>(count) == fail_after_) {
                    throw std::runtime_error("the source failed");
                }
                ++count;
                for (int column : columns) {
                    put(sink, cells[static_cast<size_t>(column)]);
                }
                sink.end_row();
            }
        }
    }

    int reads(std::u16string_view name) const {
        for (const auto& table : tables_) {
            if (same(table.info.name, name)) {
                return table.reads;
            }
        }
        return -1;
    }
    std::vector<int> last_columns(std::u16string_view name) const {
        for (const auto& table : tables_) {
            if (same(table.info.name, name)) {
                return table.last_columns;
            }
        }
        return {};
    }
    // The next reads throw after that many rows (-1: never).
    void fail_after(std::int64_t rows) { fail_after_ = rows; }

  private:
    struct table {
        jet_sql_table_info info;
        std::vector<row> rows;
        int reads;
        std::vector<int> last_columns;
    };

    static bool same(std::u16string_view a, std::u16string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
            if (fold(a[i]) != fold(b[i])) {
                return false;
            }
        }
        return true;
    }

    static void put(jet_sql_row_sink& sink, const jet_sql_test_cell& cell) {
        switch (cell.kind) {
            case jet_sql_test_cell::null:
                sink.put_null();
                break;
            case jet_sql_test_cell::integer:
                sink.put_integer(cell.integer_value);
                break;
            case jet_sql_test_cell::real:
                sink.put_real(cell.real_value);
                break;
            case jet_sql_test_cell::currency:
                sink.put_currency(cell.integer_value);
                break;
            case jet_sql_test_cell::date:
                sink.put_date(cell.real_value);
                break;
            case jet_sql_test_cell::text:
                sink.put_text(cell.text_value);
                break;
            case jet_sql_test_cell::decimal:
                sink.put_decimal(cell.decimal_value);
                break;
            case jet_sql_test_cell::bytes:
                sink.put_binary(cell.bytes_value);
                break;
        }
    }

    std::deque<table> tables_;
    std::vector<std::pair<std::u16string, std::u16string>> saved_queries_;
    std::int64_t fail_after_ = -1;
};
