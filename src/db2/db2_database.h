#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db2/rows/db2_recordset.h"
#include "udb/udb_database.h"

class db2_connection;
class db2_in_validator;
class db2_recordset;

// One DB2 schema as the destination of a conversion. It is the connection's current
// schema, so the tables it creates and writes are named without it.
class db2_database : public udb_database {
  public:
    // Made by db2_engine::open_db, with the engine's connection and index-name validator;
    // both outlive the database.
    db2_database(std::u16string schema, db2_connection& connection, db2_in_validator& index_names);
    ~db2_database() override;

    std::unique_ptr<udb_recordset> create_table(const std::u16string& table,
                                                const udb_schema& schema,
                                                const udb_indexes& indexes) override;
    // The table and its remark in one unit of work; its indexes follow, as create_table's.
    std::unique_ptr<udb_recordset> create_table_from(const std::u16string& table,
                                                     const udb_schema& schema,
                                                     const udb_indexes& indexes,
                                                     const udb_table_origin& origin) override;
    // Drops the table; false (and the table kept in the list) when DB2 refuses.
    bool delete_tab(const std::u16string& table) override;
    std::unique_ptr<udb_recordset> get_table(const std::u16string& table,
                                             std::int32_t flags) override;
    std::unique_ptr<udb_recordset> get_query(const std::u16string& name, const std::u16string& sql,
                                             std::int32_t flags) override;
    bool test_query(const std::u16string& sql) override;
    bool connection_works() override;
    // A db2_tn_validator: DB2's naming rules for the tables of one run.
    std::unique_ptr<udb_validator> table_name_validator(
        const std::vector<std::u16string>& source_tables) const override;

    // Tables this program made carry their origin as their remark (COMMENT ON TABLE).
    std::optional<std::u16string> table_made_from(const std::u16string& source) const override;
    std::optional<udb_table_origin> table_origin(const std::u16string& table) const override;
    // A remark longer than DB2 keeps (254 bytes) is not written: the table is then found
    // by its name alone, as one without a mark. An unfinished copy's remark names this
    // connection's application ID, left out when the remark would be too long with it.
    void set_table_origin(const std::u16string& table, const udb_table_origin& origin) override;
    // DB2 lists the connections it has (MON_GET_CONNECTION, for DBADM, SQLADM or a grant of
    // EXECUTE): a copier it does not list is a run that ended without finishing.
    std::optional<std::u16string> busy_copier(const std::u16string& table) override;

    // The typed forms of get_table and get_query.
    std::unique_ptr<db2_recordset> open_table(const std::u16string& table, std::int32_t flags);
    std::unique_ptr<db2_recordset> open_query(const std::u16string& name, const std::u16string& sql,
                                              std::int32_t flags);

    // How the tables it opens send appended rows.
    const db2_write_settings& write_settings() const noexcept { return write_settings_; }
    void set_write_settings(const db2_write_settings& settings) noexcept {
        write_settings_ = settings;
    }

    // Table, column and index names in upper case.
    bool uppercase() const noexcept { return uppercase_; }
    void set_uppercase(bool uppercase) noexcept { uppercase_ = uppercase; }

  private:
    void read_index_names();
    void read_origins();
    // The remark `name` carries now; none when it has none or it cannot be read.
    std::optional<std::u16string> read_remark(const std::u16string& name);
    // Whether DB2 lists a connection of `application_id`; none when it cannot be asked.
    std::optional<bool> is_connected(const std::u16string& application_id);
    std::unique_ptr<udb_recordset> create(const std::u16string& table, const udb_schema& schema,
                                          const udb_indexes& indexes,
                                          const udb_table_origin* origin);

    db2_connection& connection_;
    db2_in_validator& index_names_;
    bool uppercase_ = false;
    // Table name -> the origin its remark names, for the tables of the list that have one.
    std::map<std::u16string, udb_table_origin> origins_;
    // This connection's application ID (MON_GET_APPLICATION_ID()); empty when DB2 does not
    // say it.
    std::u16string application_id_;
    db2_write_settings write_settings_;
};
