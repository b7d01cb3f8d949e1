#pragma once

#include <cstdint>
#include <string>

#include "db2/db2_row_error_sink.h"

class conversion_reporter;
class db2_database;
class db2_tn_validator;
class mervane_convertor;
class udb_database;
class udb_recordset;

// The part of a run that handles one selection entry after another: it decides whether
// and under which name the entry is converted, creates or opens its DB2 table and copies
// its rows, catching errors at table and record depth for the error policy. It is also
// where DB2 reports the rows it refused inside a batch.
class table_conversion : public db2_row_error_sink {
  public:
    table_conversion(mervane_convertor& settings, udb_database& source, db2_database& destination,
                     db2_tn_validator& validator);
    ~table_conversion() override;

    table_conversion(const table_conversion&) = delete;
    table_conversion& operator=(const table_conversion&) = delete;

    // One entry: a plain table when the SQL text is empty, else a query stored as a table.
    // Whatever happens is reported through the error policy; the entry is counted finished.
    void convert_entry(const std::u16string& name, const std::u16string& sql);

    void on_refused_row(const std::u16string& table, std::int32_t record_number,
                        const db2_exception& error) override;

  private:
    void convert(const std::u16string& name, const std::u16string& sql);
    std::u16string destination_name(const std::u16string& name) const;
    // False when an existing table is to be left alone.
    bool prepare_existing(const std::u16string& table);
    void copy_rows(udb_recordset& source, udb_recordset& destination);

    mervane_convertor& settings_;
    udb_database& source_;
    db2_database& destination_;
    db2_tn_validator& validator_;
    conversion_reporter* reporter_;
    // The source name of the entry being converted, for the error context.
    const std::u16string* entry_ = nullptr;
};
