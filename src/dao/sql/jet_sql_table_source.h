#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dao/sql/common/jet_sql_types.h"

struct sqlite3_stmt;

// Takes the rows of an Access table into the query engine's copy of it: for every row,
// one put_... per requested column in the requested order, then end_row(). Texts and
// bytes are copied at once, so the source may reuse its buffers after each call.
class jet_sql_row_sink {
  public:
    jet_sql_row_sink(const jet_sql_row_sink&) = delete;
    jet_sql_row_sink& operator=(const jet_sql_row_sink&) = delete;

    void put_null();
    // Yes/No (-1 or 0), Byte, Integer, Long, Large Number.
    void put_integer(std::int64_t value);
    void put_boolean(bool value) { put_integer(value ? -1 : 0); }
    // Single, Double.
    void put_real(double value);
    // Currency in ten-thousandths: 12.34 is 123400.
    void put_currency(std::int64_t ten_thousandths);
    // Decimal as its exact digits: "-12.345600".
    void put_decimal(std::string_view digits);
    // Date/Time as the Access date number (see jet_sql_types.h).
    void put_date(double date);
    // Text, Memo.
    void put_text(std::u16string_view value);
    // Binary, OLE object, GUID (its 16 bytes as stored).
    void put_binary(std::span<const std::uint8_t> bytes);
    void end_row();

    std::int64_t rows() const noexcept { return rows_; }

  private:
    friend class jet_sql_session;
    jet_sql_row_sink(sqlite3_stmt* insert, int columns) : insert_(insert), columns_(columns) {}
    int next_parameter();

    sqlite3_stmt* insert_;
    int columns_;
    int bound_ = 0;
    std::int64_t rows_ = 0;
};

// Where the query engine gets the Access tables a query names.
class jet_sql_table_source {
  public:
    virtual ~jet_sql_table_source() = default;

    // The table of that name, the names compared as Access compares them (without regard
    // to case); nullptr when there is none. The table stays valid as long as the source.
    virtual const jet_sql_table_info* find_table(std::u16string_view name) = 0;

    // The SQL text of the query of that name that the database keeps, the names compared
    // as Access compares them; none when it keeps no such query. A kept query that no
    // SELECT can read (an action query, a pass-through query) raises jet_sql_error saying
    // what it is. Asked only for names that are no table.
    virtual std::optional<std::u16string> find_saved_query(std::u16string_view) {
        return std::nullopt;
    }

    // Streams every row of the table into the sink, giving the listed columns (indexes
    // into table.columns, ascending) of each row. No columns: one end_row() per row.
    virtual void read_rows(const jet_sql_table_info& table, std::span<const int> columns,
                           jet_sql_row_sink& sink) = 0;
};
