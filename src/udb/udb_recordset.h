#pragma once

#include <cstdint>
#include <string>

#include "udb/udb_index.h"
#include "udb/udb_record.h"
#include "udb/udb_schema.h"

// One table or query result, read or written row by row.
//
// The row get_item returns stays the recordset's and is valid until the next get_item; a
// recordset may refill the same row object each time.
class udb_recordset {
  public:
    udb_recordset(std::u16string name, bool owns_schema);
    udb_recordset(std::u16string name, std::u16string query, bool owns_schema);
    udb_recordset(const udb_recordset&) = delete;
    udb_recordset& operator=(const udb_recordset&) = delete;
    virtual ~udb_recordset();

    // A row the destination cannot take for its values raises udb_row_exception (or, once
    // sent, goes to the database's row-error sink); a failure of the statement itself
    // raises udb_statement_exception, and no later row of the table can be expected to land.
    virtual void append_record(const udb_record& record) = 0;
    virtual udb_record* get_item();
    virtual bool is_eof();
    virtual bool is_query() const;
    virtual void next();
    virtual void move_prev();
    virtual void reset();
    // Sends whatever append_record still holds, so that its errors are reported while the
    // caller can handle them; the driver calls it before it releases a written recordset.
    virtual void flush();
    // A table whose earlier copy was cut short may have lost the identity of the columns
    // `source` marks as identity: they get it back when the rows are flushed, starting
    // above the largest key. Nothing in the base.
    virtual void restore_lost_identities(const udb_schema& source);
    // Waits until the rows appended so far have been handled (a destination may send them
    // while later rows are read) and reports what became of them, so that an error of the
    // source is told after those of the rows read before it.
    virtual void settle() {}
    // Appended rows the destination has taken so far: sent, and not refused.
    virtual std::uint64_t rows_landed() const noexcept { return 0; }

    const std::u16string& name() const noexcept { return name_; }
    const std::u16string& query() const noexcept { return query_; }
    std::int32_t record_count() const noexcept { return record_count_; }
    const udb_schema& schema() const noexcept { return schema_; }
    const udb_indexes& indexes() const noexcept { return indexes_; }

  protected:
    std::u16string name_;
    std::u16string query_;
    std::int32_t record_count_ = 0;
    udb_schema schema_;
    udb_indexes indexes_;
};
