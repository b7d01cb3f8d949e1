#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db2/cli/db2_cli.h"
#include "db2/cli/db2_exception.h"
#include "db2/rows/db2_cache_column.h"
#include "db2/rows/db2_pieces.h"
#include "udb/udb_record.h"
#include "udb/udb_schema.h"

// A row the server refused, with the number of the record that brought it.
struct db2_refused_row {
    std::int32_t record_number;
    db2_exception error;
};

// The statement and column buffers of one recordset: rows are stored column-wise and sent
// by one prepared INSERT in arrays, and fetched rows arrive in the same buffers.
//
// An array is executed non-atomically where the driver allows it, so that the server keeps
// every good row and says which ones it refused. Where it does not, a failed array (which
// the server then rolled back whole) is executed again row by row. Either way each refused
// row comes back with its own record number.
class db2_cache {
  public:
    static constexpr std::size_t rows_per_batch = 100;
    // Arrays larger than the default are made smaller when one block of them would take
    // more memory than this (wide text columns): memory stays bounded whatever the setting.
    static constexpr std::size_t max_block_bytes = std::size_t{16} << 20;
    // More than three blocks only while they take no more than this together: a few large
    // arrays already make the hand-overs between the threads rare.
    static constexpr std::size_t many_banks_bytes = std::size_t{8} << 20;

    explicit db2_cache(std::size_t rows = rows_per_batch);
    ~db2_cache();
    db2_cache(const db2_cache&) = delete;
    db2_cache& operator=(const db2_cache&) = delete;

    // One column per field, with the SQL type each was described with and its length
    // (characters for text, bytes for binary; the field's size where none is given).
    // Written rows go into `banks` blocks of rows(): one is filled while others are sent;
    // three when more would take over many_banks_bytes.
    void allocate(const udb_schema& schema, const std::vector<SQLSMALLINT>& sql_types,
                  const std::vector<std::uint32_t>& lengths = {}, std::size_t banks = 1);
    // The rows of a block from the next allocate on (at least 1).
    void set_rows(std::size_t rows) noexcept;
    std::size_t banks() const noexcept { return banks_; }
    bool allocated() const noexcept { return !columns_.empty(); }
    void release_columns() noexcept;

    // Whether to ask the driver for row-by-row array execution (the default). Without it a
    // failed array is executed again row by row, as with a driver that cannot.
    void set_ask_non_atomic(bool ask) noexcept { ask_non_atomic_ = ask; }
    // Prepares INSERT INTO "table"(...) VALUES (?, ...) on the connection and binds the
    // column arrays.
    void prepare_insert(SQLHDBC connection, const std::u16string& table);
    bool insert_prepared() const noexcept { return insert_statement_ != SQL_NULL_HSTMT; }
    // The INSERT text for a table and these columns.
    std::u16string insert_sql(const std::u16string& table) const;

    // Copies a record into a row (numbered across the blocks: block b holds rows b * rows()
    // on). A value a column cannot take raises db2_exception and leaves nothing of the
    // record stored.
    void store_row(std::size_t row, const udb_record& record, std::int32_t record_number);
    // Sends the first `count` rows of a block and forgets them; the rows the server refused
    // for their values are appended to `refused`. A failure of the statement itself (any
    // SQLSTATE class but data exceptions and constraint violations) raises
    // udb_statement_exception at once, after the refusals found before it were appended.
    // One block may be sent while another is filled on another thread.
    void execute_batch(std::size_t count, std::vector<db2_refused_row>& refused,
                       std::size_t bank = 0);
    // Drops a block's stored rows without sending them.
    void discard_rows(std::size_t bank = 0) noexcept;

    // Binds the columns to a cursor for block fetches. Columns from the first large object
    // on cannot be bound to a block: they are read with get_data_columns, and the block is
    // then one row.
    void bind(SQLHSTMT statement);
    std::size_t fetch_rows() const noexcept { return fetch_rows_; }
    void get_data_columns(SQLHSTMT statement, std::size_t row);

    std::size_t rows() const noexcept { return rows_; }
    std::size_t size() const noexcept { return columns_.size(); }
    db2_cache_column& column(std::size_t index) noexcept { return *columns_[index]; }
    const db2_cache_column& column(std::size_t index) const noexcept { return *columns_[index]; }

    // Large-object values of a block waiting for its execution; the columns store them here.
    db2_pieces& pieces(std::size_t bank = 0) noexcept { return pieces_[bank]; }
    std::size_t piece_count(std::size_t bank = 0) const noexcept { return pieces_[bank].size(); }

    // Array executions, the rows of the last one, and rows executed again by themselves.
    std::size_t executions() const noexcept { return executions_.load(); }
    std::size_t last_execution_rows() const noexcept { return last_execution_rows_.load(); }
    std::size_t rows_executed_alone() const noexcept { return rows_executed_alone_.load(); }
    bool atomic_arrays() const noexcept { return atomic_arrays_; }
    // Rows the server took, over every execution.
    std::uint64_t rows_landed() const noexcept { return rows_landed_.load(); }

  private:
    using piece = db2_pieces::piece;

    void set_paramset_size(std::size_t count);
    // The bytes one row takes in a block.
    static std::size_t row_bytes(const udb_schema& schema,
                                 const std::vector<SQLSMALLINT>& sql_types,
                                 const std::vector<std::uint32_t>& lengths);
    void limit_rows(std::size_t bytes_per_row);
    // SQLExecute with the data-at-execution dialogue; `only_row` restricts the pieces sent
    // to one row (a row executed by itself). Returns the final code.
    struct execution {
        SQLRETURN code;
        // The server's error when a large value could not be sent; the array did not run.
        std::optional<db2_exception> put_error;
    };
    execution run_execution(std::size_t bank, std::size_t only_row);
    const piece& next_piece(std::size_t bank, SQLPOINTER token, std::size_t& cursor,
                            std::size_t only_row);
    void execute_rows_alone(std::size_t bank, const std::vector<std::size_t>& rows,
                            std::vector<db2_refused_row>& refused);
    void bind_parameters(std::size_t bank);

    std::vector<std::unique_ptr<db2_cache_column>> columns_;
    std::size_t rows_;
    std::size_t banks_ = 1;
    // The block the parameters are bound to, or none.
    std::size_t bound_bank_;
    std::size_t fetch_rows_;
    SQLHSTMT insert_statement_ = SQL_NULL_HSTMT;
    std::size_t paramset_size_ = 0;
    bool atomic_arrays_ = false;
    bool ask_non_atomic_ = true;
    std::vector<SQLUSMALLINT> row_status_;
    SQLULEN rows_processed_ = 0;
    std::vector<std::int32_t> record_numbers_;
    // One per block (never resized while columns exist: the columns point into it).
    std::vector<db2_pieces> pieces_;
    std::size_t first_get_data_column_;
    // Written by the thread that sends, read by the one that fills.
    std::atomic<std::size_t> executions_ = 0;
    std::atomic<std::size_t> last_execution_rows_ = 0;
    std::atomic<std::size_t> rows_executed_alone_ = 0;
    std::atomic<std::uint64_t> rows_landed_ = 0;
};
