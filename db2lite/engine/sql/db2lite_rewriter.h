// SQLite runs the queries; the rewriter makes DB2 text mean the same there.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/sql/db2lite_ast.h"
#include "engine/sql/db2lite_parsed.h"

class db2lite_session;

// Turns DB2 query and expression text into SQLite text: ordinary names fold to upper case
// and every name is quoted, table names resolve in the current schema to the SQLite
// tables that store them (unknown ones raise SQL0204N), special registers (CURRENT DATE,
// CURRENT TIMESTAMP, CURRENT SCHEMA, USER) become their values, FETCH FIRST n ROWS ONLY
// becomes LIMIT n, sort keys place NULLs where DB2 does, and a few DB2 function names map
// to SQLite's.
class db2lite_rewriter {
  public:
    db2lite_rewriter(db2lite_session& session, const db2lite_parsed& parsed);

    // A full query (SELECT, WITH, VALUES). With `name_items`, top-level select items that
    // are neither columns nor aliased are named by their position, as DB2 names them.
    void query(db2lite_token_range range, bool name_items);
    void expression(db2lite_token_range range);
    // The table of an UPDATE or DELETE, with the name its columns are qualified by.
    void target(const db2lite_table_def& table, const std::string& correlation);

    std::string& text() { return out_; }
    void append(std::string_view sql) { out_ += sql; }
    // The statement-wide number of each marker written, in the order written.
    const std::vector<int>& markers() const { return markers_; }
    // Tables and views the text reads.
    const std::vector<db2lite_table_def>& tables() const { return tables_; }
    // The text filters, joins, groups or sorts rows: an index may serve it, so the tables'
    // pending indexes must exist before SQLite plans it.
    void build_indexes_if_selective() const;

    // SQLite finds columns whatever their case; DB2 does not. Raises SQL0206N for a column
    // name that only matches a column of the statement's tables in another case.
    void verify_columns() const;

  private:
    struct frame;
    void emit(db2lite_token_range range, bool name_items);
    std::size_t table_reference(std::size_t i, std::size_t end, frame& f);
    // TABLE(MON_GET_CONNECTION(...)), the one table function db2lite has.
    std::size_t table_function(std::size_t i, std::size_t end, frame& f);
    std::size_t alias(std::size_t i, std::size_t end, std::string& alias_out);
    std::size_t name_chain(std::size_t i, std::size_t end);
    bool special_register(std::size_t& i, std::size_t end);
    bool ignorable_clause(std::size_t& i, std::size_t end);
    void finish_item(frame& f, std::size_t end_token);
    void finish_sort_key(frame& f, std::size_t end_token);
    const db2lite_table_def& resolve(const std::string& schema, const std::string& name);
    void space();

    db2lite_session& session_;
    const db2lite_parsed& parsed_;
    std::string out_;
    std::vector<int> markers_;
    std::vector<db2lite_table_def> tables_;
    std::set<std::string> common_tables_;
    std::vector<std::string> column_references_;
    bool selective_ = false;
    std::set<std::string> aliases_;
};
