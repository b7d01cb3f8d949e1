#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dao/jet/jet_database_file.h"
#include "dao/jet/jet_recordset.h"
#include "dao/jet/jet_relation.h"
#include "dao/jet/jet_tabledef.h"
#include "dao/jet/query/jet_query_text.h"

// A stored query: its name, its catalog id and flags, and what its MSysQueries rows say:
// its kind, its parameters and, for a SELECT or UNION query, its SQL text.
struct jet_querydef {
    std::u16string name;
    std::int32_t id = 0;
    std::uint32_t flags = 0;
    jet_query_kind kind = jet_query_kind::unknown;
    std::vector<std::u16string> parameters;
    std::u16string sql;
    // Why its MSysQueries rows could not be read (empty when they were).
    std::string unreadable;
};

// An open Access database: its table definitions (local, linked and system tables, as
// DAO's TableDefs lists them, in name order), its stored queries and its relationships,
// read from the catalog when it is opened. Recordsets opened on it share its file and
// hold it open; the database may be closed while they are open.
class jet_database {
  public:
    // The file has been checked and the password accepted (jet_engine::open_database).
    // cipher: the pages' cipher of a file encrypted by Office, opened with its password.
    jet_database(std::string path, jet_file_header header, jet_error_list_ptr errors,
                 std::shared_ptr<const jet_page_cipher> cipher = nullptr);

    jet_database(const jet_database&) = delete;
    jet_database& operator=(const jet_database&) = delete;

    const std::string& path() const noexcept { return file_->path; }
    const jet_file_header& header() const noexcept { return file_->header; }

    const std::vector<std::unique_ptr<jet_tabledef>>& tabledefs() const noexcept {
        return tabledefs_;
    }
    // By name, without regard to case as Jet compares names; an unknown name fails with
    // 3265 (item not found).
    const jet_tabledef& tabledef(std::u16string_view name) const;
    // Null when there is no such table.
    const jet_tabledef* find_tabledef(std::u16string_view name) const noexcept;

    // The stored queries in name order, read from MSysQueries on the first call.
    const std::vector<jet_querydef>& querydefs() const;
    // By name, without regard to case; null when there is no such query.
    const jet_querydef* find_querydef(std::u16string_view name) const;
    // The rows of MSysRelationships in their stored order: the one reader of that table.
    // Empty when the database keeps no relationships.
    std::vector<jet_relation_row> relation_rows() const;
    // The same rows as DAO's Relations: one per relationship, its column pairs in place.
    const std::vector<jet_relation>& relations() const;

    // A forward, read-only recordset over a local table (system tables included). A
    // linked or unknown name fails with 3078 (input table not found).
    std::unique_ptr<jet_recordset> open_recordset(std::u16string_view table_name) const;

    void close() noexcept;

  private:
    // The rows of MSysQueries, by the id of the query they belong to.
    void read_query_rows(const jet_tabledef& table,
                         std::map<std::int32_t, std::vector<jet_query_row>>& rows_by_id) const;
    void read_catalog();

    std::shared_ptr<jet_database_file> file_;
    std::vector<std::unique_ptr<jet_tabledef>> tabledefs_;
    mutable std::vector<jet_querydef> querydefs_;
    mutable bool querydefs_read_ = false;
    mutable std::vector<jet_relation> relations_;
    mutable bool relations_read_ = false;
};

// Jet compares object names without regard to case.
bool jet_same_name(std::u16string_view a, std::u16string_view b) noexcept;
