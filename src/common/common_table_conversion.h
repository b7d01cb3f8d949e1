#pragma once

#include <cstdint>
#include <string>

#include "udb/udb_row_error_sink.h"

class conversion_reporter;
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
    // validator of table names for the run.
    table_conversion(udb_converter& settings, conversion_reporter* reporter, bool uppercase,
                     udb_database& source, udb_database& destination, udb_validator& validator);
    ~table_conversion() override;

    table_conversion(const table_conversion&) = delete;
    table_conversion& operator=(const table_conversion&) = delete;

    // One entry: a plain table when the SQL text is empty, else a query stored as a table.
    // Whatever happens is reported through the error policy; the entry is counted finished.
    void convert_entry(const std::u16string& name, const std::u16string& sql);

    void on_refused_row(const std::u16string& table, std::int32_t record_number,
                        const udb_row_exception& error) override;

  private:
    void convert(const std::u16string& name, const std::u16string& sql);
    std::u16string destination_name(const std::u16string& name) const;
    // False when an existing table is to be left alone.
    bool prepare_existing(const std::u16string& table);
    void copy_rows(udb_recordset& source, udb_recordset& destination);

    udb_converter& settings_;
    conversion_reporter* reporter_;
    bool uppercase_;
    udb_database& source_;
    udb_database& destination_;
    udb_validator& validator_;
    // The source name of the entry being converted, for the error context.
    const std::u16string* entry_ = nullptr;
};
