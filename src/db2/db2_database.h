#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "udb/udb_database.h"

class db2_recordset;
class db2_row_error_sink;

// One DB2 schema as the destination of a conversion. It is the connection's current
// schema, so the tables it creates and writes are named without it.
class db2_database : public udb_database {
  public:
    // Made by db2_engine::open_db.
    explicit db2_database(std::u16string schema);
    ~db2_database() override;

    std::unique_ptr<udb_recordset> create_table(const std::u16string& table,
                                                const udb_schema& schema,
                                                const udb_indexes& indexes) override;
    // Drops the table; false (and the table kept in the list) when DB2 refuses.
    bool delete_tab(const std::u16string& table) override;
    std::unique_ptr<udb_recordset> get_table(const std::u16string& table,
                                             std::int32_t flags) override;
    std::unique_ptr<udb_recordset> get_query(const std::u16string& name, const std::u16string& sql,
                                             std::int32_t flags) override;
    bool test_query(const std::u16string& sql) override;

    // The typed forms of get_table and get_query.
    std::unique_ptr<db2_recordset> open_table(const std::u16string& table, std::int32_t flags);
    std::unique_ptr<db2_recordset> open_query(const std::u16string& name, const std::u16string& sql,
                                              std::int32_t flags);

    // Table, column and index names in upper case.
    bool uppercase() const noexcept { return uppercase_; }
    void set_uppercase(bool uppercase) noexcept { uppercase_ = uppercase; }

    // Where every recordset opened from now on reports the rows DB2 refused.
    db2_row_error_sink* row_error_sink() const noexcept { return row_error_sink_; }
    void set_row_error_sink(db2_row_error_sink* sink) noexcept { row_error_sink_ = sink; }

  private:
    void read_index_names();

    bool uppercase_ = false;
    db2_row_error_sink* row_error_sink_ = nullptr;
};
