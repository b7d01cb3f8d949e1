#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "dao/sql/jet_sql_cursor.h"
#include "dao/sql/jet_sql_table_source.h"

struct jet_sql_connection;
struct jet_sql_translation;

// Runs users' Access SELECT queries over one Access database. Each Access table a query
// names is first copied (only the columns the queries need) into a SQLite table of a
// private temporary database; the copies are kept for the session's later queries.
// Cursors may outlive the session.
class jet_sql_session {
  public:
    explicit jet_sql_session(jet_sql_table_source& source);
    ~jet_sql_session();
    jet_sql_session(const jet_sql_session&) = delete;
    jet_sql_session& operator=(const jet_sql_session&) = delete;

    // Translates, copies and prepares the query; raises jet_sql_error with Access's number
    // when the text is no SELECT it can run.
    std::unique_ptr<jet_sql_cursor> open(std::u16string_view jet_sql);

    // The number of rows the query gives, counted as Access counts them: the text is
    // wrapped as "select count(*) from (" + text + ")" and run as a query of its own.
    std::int64_t count_rows(std::u16string_view jet_sql);

    // True when the text is a SELECT that runs (its first row is read); never raises.
    bool test(std::u16string_view jet_sql) noexcept;
    // True when the text translates: a SELECT whose names are all known and that asks for
    // no parameter. Reads no row and never raises.
    bool translates(std::u16string_view jet_sql) noexcept;

  private:
    class catalog;
    struct copy {
        std::u16string name;    // t1, t2...
        std::set<int> columns;  // the table's columns it holds
        bool made = false;
    };

    copy& copy_of(const jet_sql_table_info& table);
    // Makes sure every copy the translation reads holds its columns; false when a copy
    // had to take a new name, so that the query must be translated again.
    bool ensure_copies(const jet_sql_translation& translation);
    void make_copy(const jet_sql_table_info& table, copy& target, const std::set<int>& columns);

    std::shared_ptr<jet_sql_connection> connection_;
    jet_sql_table_source& source_;
    std::map<const jet_sql_table_info*, copy> copies_;
    int copy_count_ = 0;
};
