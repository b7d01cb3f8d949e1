#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db2/cli/db2_cli.h"
#include "db2/cli/db2_statement.h"
#include "db2/rows/db2_cache.h"
#include "udb/udb_record.h"
#include "udb/udb_recordset.h"

class db2_batch_writer;
class db2_connection;
class udb_row_error_sink;

// How a recordset sends the rows appended to it.
struct db2_write_settings {
    // Rows per array execution.
    std::size_t array_size = db2_cache::rows_per_batch;
    // Whether arrays are executed on a thread of their own while the next rows are
    // converted; otherwise each is executed when the next row needs its room.
    bool pipelined = false;
};

// Open flag: the table was just created and is opened only to be written.
inline constexpr std::int32_t db2_open_created = 2;

// One DB2 table (or query result). It starts as a reader: it learns the columns from the
// catalog, counts the rows and opens a cursor read in blocks of 100 rows. Appending
// closes the cursor, switches the table's identity columns off so that the source's key
// values go in, and sends rows in arrays of 100; flush sends the last rows and switches
// the identities on again, restarting above the largest key.
class db2_recordset : public udb_recordset {
  public:
    // Made by db2_database, which hands on its connection, its schema (the connection's
    // current one) and its row-error sink (may be null).
    // A table of the schema.
    db2_recordset(db2_connection& connection, const std::u16string& schema,
                  udb_row_error_sink* sink, const std::u16string& table, std::int32_t flags);
    // The rows of a query.
    db2_recordset(db2_connection& connection, const std::u16string& schema,
                  udb_row_error_sink* sink, const std::u16string& name, const std::u16string& query,
                  std::int32_t flags);
    // Never raises. Rows left unsent because flush was not called are sent here, and what
    // goes wrong is traced.
    ~db2_recordset() override;

    void append_record(const udb_record& record) override;
    udb_record* get_item() override;
    bool is_eof() override;
    void next() override;
    void reset() override;
    // Sends the rows still waiting and restores the identity columns; refused rows go to
    // the sink, other failures are raised.
    void flush() override;
    std::uint64_t rows_landed() const noexcept override { return cache_.rows_landed(); }
    // Columns at the same place as an identity column of `source` that are no identity
    // here (an earlier run was cut short between switching it off and on again) get it
    // back at flush.
    void restore_lost_identities(const udb_schema& source) override;

    void set_row_error_sink(udb_row_error_sink* sink) noexcept { sink_ = sink; }
    // Before the first append_record.
    void set_write_settings(const db2_write_settings& settings) noexcept { write_ = settings; }
    // Waits until every array handed to the sending thread has been executed and reports
    // what it refused; a failure of one of them is raised.
    void settle() override;

    void disable_identity(const std::u16string& column);
    void enable_identity(const std::u16string& column);
    void disable_all_identities();
    void enable_all_identities();

    void init_cursor();
    void deinit_cursor() noexcept;
    void init_schema();

    // The SQL type code each schema column was described with, and its length in
    // characters (text) or bytes (binary), the size its column buffers are made for.
    const std::vector<SQLSMALLINT>& sql_types() const noexcept { return sql_types_; }
    const std::vector<std::uint32_t>& column_lengths() const noexcept { return column_lengths_; }
    const db2_cache& cache() const noexcept { return cache_; }
    db2_cache& cache() noexcept { return cache_; }
    // Rows in the block fetched last.
    std::size_t block_rows() const noexcept { return static_cast<std::size_t>(rows_fetched_); }
    const std::u16string& schema_name() const noexcept { return schema_name_; }

  private:
    void describe_query_columns();
    void fetch_block();
    void start_insert();
    void send_rows(std::size_t count);
    // Executes the block being filled on this thread.
    void send_now(std::size_t count);
    // Takes the oldest array back from the sending thread and reports it.
    void collect_one();
    // Nothing not yet sent will be: the sending thread's queue and the block being filled.
    void abandon_unsent() noexcept;
    void report(std::vector<db2_refused_row>& refused);
    void trace_refused(const std::vector<db2_refused_row>& refused) const;
    void build_record();

    db2_connection& connection_;
    std::vector<SQLSMALLINT> sql_types_;
    std::vector<std::uint32_t> column_lengths_;
    std::int64_t current_row_ = -1;
    SQLULEN rows_fetched_ = 0;
    db2_cache cache_;
    std::u16string schema_name_;
    std::unique_ptr<db2_statement> read_statement_;
    bool eof_ = false;
    bool identities_disabled_ = false;
    std::vector<std::u16string> lost_identities_;
    udb_record record_;
    bool insert_started_ = false;
    std::int64_t row_index_ = -1;
    std::int32_t appended_ = 0;
    udb_row_error_sink* sink_ = nullptr;
    db2_write_settings write_;
    // The block rows are stored into; with a pipeline the others are being sent.
    std::size_t fill_bank_ = 0;
    std::unique_ptr<db2_batch_writer> writer_;
    // Set when the error policy ended the copy while refusals were reported: the rows read
    // after those are not sent, as they would not have been read.
    bool abandoned_ = false;
};
