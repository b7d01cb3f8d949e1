// The catalog: what DB2 knows about schemas, tables, columns and indexes. It lives in the
// database file beside the data, in tables of our own (db2lite_*) that DB2 SQL cannot name;
// SYSCAT.SCHEMATA, SYSCAT.TABLES, SYSCAT.COLUMNS, SYSCAT.INDEXES and SYSIBM.SYSDUMMY1 are
// SQLite views over them with DB2's column names. Every change happens inside the caller's
// transaction, so a failed statement leaves the catalog as it was.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/catalog/db2lite_catalog_definition.h"
#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/storage/db2lite_sqlite.h"

class db2lite_catalog {
  public:
    explicit db2lite_catalog(sqlite3* db) : db_(db) {}

    // ---- the format (db2lite_catalog_format.cpp) --------------------------------------

    // Creates the catalog in an empty file.
    static void bootstrap(sqlite3* db);
    // True when the file holds a catalog of a format this build reads.
    static bool is_catalog(sqlite3* db);
    // Brings a catalog of an earlier format this build knows up to its own, in one
    // transaction; false when the file holds no catalog it can upgrade.
    static bool upgrade(sqlite3* db);

    // ---- reads (db2lite_catalog_reads.cpp) --------------------------------------------

    // Changes with every DDL statement, so prepared statements know to look again.
    std::int64_t version();

    bool schema_exists(std::string_view schema);
    // An object that keeps the schema from being dropped: (qualified name, type).
    std::optional<std::pair<std::string, std::string>> schema_dependent(std::string_view schema);
    // Every schema, and every table and view, in name order.
    std::vector<std::string> schema_names();
    std::vector<db2lite_table_name> table_names();

    std::optional<db2lite_table_def> table(std::string_view schema, std::string_view name);
    std::optional<db2lite_table_def> table_by_storage(std::string_view storage);

    // The identity generator of a column: read at the start of a statement that generates
    // values, written back (save_identity_next) when it ends.
    std::int64_t identity_next(const db2lite_table_def& table, int colno);

    struct index_location {
        db2lite_table_def table;
        std::size_t index = 0;
    };
    std::optional<index_location> index(std::string_view schema, std::string_view name);
    bool index_exists(std::string_view schema, std::string_view name);

    // A name for a new SQLite table or index that no existing one takes, whatever the case.
    std::string free_storage_name(std::string_view wanted);
    // DB2's name for an index it makes for a constraint: "SQL" and fifteen digits.
    std::string system_index_name();

    // ---- writes (db2lite_catalog_writes.cpp) ------------------------------------------

    void bump_version();

    void insert_schema(std::string_view schema, std::string_view owner);
    void delete_schema(std::string_view schema);

    void insert_table(const db2lite_table_def& table, std::string_view owner);
    void delete_table(const db2lite_table_def& table);
    void set_table_remarks(const db2lite_table_def& table, std::string_view remarks);
    // Rewrites a column's nullability, default and identity attributes.
    void update_column(const db2lite_table_def& table, const db2lite_column_def& column);
    void save_identity_next(const db2lite_table_def& table, int colno, std::int64_t next);

    void insert_index(const db2lite_table_def& table, const db2lite_index_def& index,
                      std::string_view owner);
    void delete_index(const db2lite_index_def& index);
    void mark_built(const db2lite_index_def& index);

    // Takes the next table ID.
    int next_table_id();

    // ---- authorities and privileges (db2lite_catalog_privileges.cpp) ------------------
    // SYSCAT.DBAUTH, TABAUTH and SCHEMAAUTH. Values are 'N', 'Y' or 'G' (with the grant
    // option); a privilege of PUBLIC counts for every user. Column names are the catalog
    // table's ("selectauth", "createinauth"...).

    // True when the file keeps privileges; install_privileges adds them to one that does
    // not (the caller holds the write transaction): the first user becomes DBADM and the
    // owner of every table and schema holds what an owner holds.
    static bool has_privileges(sqlite3* db);
    static void install_privileges(sqlite3* db);

    // The user who holds DBADM (the database's creator).
    std::string administrator();
    // SYSCAT.SCHEMATA.OWNER; empty when the schema does not exist.
    std::string schema_owner(std::string_view schema);
    bool is_dbadm(std::string_view user);
    void grant_dbadm(std::string_view user);
    // The strongest value the user holds, directly or through PUBLIC, from any grantor.
    char table_privilege(std::string_view user, std::string_view schema, std::string_view table,
                         std::string_view column);
    char schema_privilege(std::string_view user, std::string_view schema, std::string_view column);
    // `grantee_type`: 'U' a user, 'G' a group (PUBLIC). A grant never weakens 'G' to 'Y'.
    void grant_table(std::string_view grantor, std::string_view grantee, char grantee_type,
                     std::string_view schema, std::string_view table, std::string_view column,
                     char value);
    // Takes the privilege from the grantee, whoever granted it; false when it held none.
    bool revoke_table(std::string_view grantee, char grantee_type, std::string_view schema,
                      std::string_view table, std::string_view column);
    void grant_schema(std::string_view grantor, std::string_view grantee, char grantee_type,
                      std::string_view schema, std::string_view column, char value);
    bool revoke_schema(std::string_view grantee, char grantee_type, std::string_view schema,
                       std::string_view column);
    // What the creator of a table or a schema holds on it.
    void grant_owner_privileges(std::string_view schema, std::string_view table,
                                std::string_view owner);
    void grant_schema_owner_privileges(std::string_view schema, std::string_view owner);
    // A dropped table's or schema's privileges go with it.
    void delete_privileges(std::string_view schema, std::string_view table);
    void delete_schema_privileges(std::string_view schema);

  private:
    void load_columns(db2lite_table_def& table);
    void load_indexes(db2lite_table_def& table);
    std::optional<db2lite_table_def> table_from_row(db2lite_stmt& stmt);

    sqlite3* db_;
    db2lite_stmt version_read_;
    db2lite_stmt identity_read_;
    db2lite_stmt identity_write_;
};

// Makes the SQLite view of a catalog view and its entry among the catalog's tables.
void db2lite_create_catalog_view(sqlite3* db, db2lite_catalog& catalog,
                                 const db2lite_catalog_definition::view& view, int table_id);

// Text of "now" as the catalog records times.
std::string db2lite_now_text();
