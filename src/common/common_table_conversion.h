#pragma once

#include <cstdint>
#include <string>

#include "common/common_conversion_summary.h"
#include "udb/udb_row_error_sink.h"

class conversion_reporter;
class tk_exception;
class udb_converter;
class udb_database;
class udb_recordset;
class udb_validator;

// The part of a run that handles one selection entry after another: it decides whether
// and under which name the entry is converted, creates or opens its DB2 table and copies
// its rows, catching errors at table and record depth for the error policy. It is also
// where the destination reports the rows it refused inside a batch. It sees both databases
// through the universal model only.
class table_conversion : public udb_row_error_sink {
  public:
    // `settings` carries the run's mode and progress, `reporter` (may be null) hears of each
    // table, `uppercase` upper-cases the destination names; `validator` is the destination's
    // validator of table names for the run; `summary` counts what the entries did.
    table_conversion(udb_converter& settings, conversion_reporter* reporter, bool uppercase,
                     udb_database& source, udb_database& destination, udb_validator& validator,
                     conversion_summary& summary);
    ~table_conversion() override;

    table_conversion(const table_conversion&) = delete;
    table_conversion& operator=(const table_conversion&) = delete;

    // One entry: a plain table when the SQL text is empty, else a query stored as a table.
    // Whatever happens is reported through the error policy; the entry is counted finished.
    // When an entry failed and the destination's connection no longer works, a level-1
    // error ends the run.
    void convert_entry(const std::u16string& name, const std::u16string& sql);

    void on_refused_row(const std::u16string& table, std::int32_t record_number,
                        const udb_row_exception& error) override;

  private:
    enum class outcome { converted, skipped, missing };

    outcome convert(const std::u16string& name, const std::u16string& sql);
    std::u16string destination_name(const std::u16string& name) const;
    // False when an existing table is to be left alone. `unfinished`: an earlier run made
    // the table from the same source and was cut short before its last row.
    bool prepare_existing(const std::u16string& table, bool unfinished);
    void copy_rows(udb_recordset& source, udb_recordset& destination);
    // The error that ends a table whose copy was cut short: the cause, then how many of
    // the source's rows landed. Rows read before a failure of the source are sent first.
    [[noreturn]] void cut_short_by_destination(const tk_exception& cause,
                                               const udb_recordset& destination);
    [[noreturn]] void cut_short_by_source(const tk_exception& cause, udb_recordset& destination);
    // Before a failure of the source is handled: the rows read before it are settled.
    void settle_before_source_failure(udb_recordset& destination);
    // A stop request ends the run between two rows; the rows read so far land.
    [[noreturn]] void stop_copy(udb_recordset& destination);

    udb_converter& settings_;
    conversion_reporter* reporter_;
    bool uppercase_;
    udb_database& source_;
    udb_database& destination_;
    udb_validator& validator_;
    conversion_summary& summary_;
    // The source name of the entry being converted, for the error context.
    const std::u16string* entry_ = nullptr;
    // The row count the current source table gives, for the message of a table cut short.
    std::int32_t source_records_ = 0;
};
