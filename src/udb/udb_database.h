#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "udb/udb_names_map.h"
#include "udb/udb_record.h"
#include "udb/udb_recordset.h"
#include "udb/udb_relationship.h"
#include "udb/udb_validator.h"

class udb_row_error_sink;

// What a destination remembers of a table a conversion made: the source table or query it
// came from, and whether the copy of its rows finished. A re-run finds its own tables by it.
struct udb_table_origin {
    std::u16string source;
    bool query = false;
    bool finished = true;
    // While the copy is unfinished: the destination's name for the connection of the run
    // copying it (empty when unknown), so that another run can tell it is still at work.
    std::u16string copier;
};

// Open flags the driver passes: a source table or query is opened for reading, an existing
// destination table for appending.
inline constexpr std::int32_t udb_open_read = 1;
inline constexpr std::int32_t udb_open_append = 8;

// A database as the conversion driver sees it: a list of tables, name maps and foreign
// keys, and recordsets handed out to the caller.
class udb_database {
  public:
    udb_database(std::u16string name, std::int32_t mode, bool case_sensitive);
    udb_database(const udb_database&) = delete;
    udb_database& operator=(const udb_database&) = delete;
    virtual ~udb_database();

    // A recordset that writes into the newly created table.
    virtual std::unique_ptr<udb_recordset> create_table(const std::u16string& table,
                                                        const udb_schema& schema,
                                                        const udb_indexes& indexes) = 0;
    // create_table, the new table marked with its origin: a destination that keeps marks
    // makes both land together, so that no table of a conversion is ever seen without one.
    virtual std::unique_ptr<udb_recordset> create_table_from(const std::u16string& table,
                                                             const udb_schema& schema,
                                                             const udb_indexes& indexes,
                                                             const udb_table_origin& origin);
    // Removes the first matching name from the table list; an unknown name is an internal
    // error.
    virtual bool delete_tab(const std::u16string& table);
    // A recordset reading the table, or nullptr when the side declines it.
    virtual std::unique_ptr<udb_recordset> get_table(const std::u16string& table,
                                                     std::int32_t flags) = 0;
    virtual std::unique_ptr<udb_recordset> get_query(const std::u16string& name,
                                                     const std::u16string& sql,
                                                     std::int32_t flags) = 0;
    virtual bool test_query(const std::u16string& sql) = 0;
    // The queries the database keeps that a table can be made of, as (name, SQL text), in
    // the database's order; none by default.
    virtual std::vector<std::pair<std::u16string, std::u16string>> stored_queries() { return {}; }
    // For a table the database lists only as a link to another database's table: where its
    // rows are kept, as the user should be told ("table 'Target' of the Access file
    // 'backend.mdb'"); nothing for any other name, and by default.
    virtual std::optional<std::u16string> linked_table_source(const std::u16string&) {
        return std::nullopt;
    }
    // Whether the database keeps a query of that name, of any kind; false by default.
    virtual bool is_stored_query(const std::u16string&) { return false; }
    // A recordset over the rows of the kept query of that name. A query no table can be
    // made of (an action query, a query that asks for parameters) raises the side's
    // exception saying what it is. Only for names is_stored_query knows.
    virtual std::unique_ptr<udb_recordset> get_stored_query(const std::u16string& name,
                                                            std::int32_t flags);
    virtual void create_relationships(const udb_relationships& relationships);
    virtual bool is_table_exist(const std::u16string& table);
    // Whether the database can still be worked with after a failure: false when the
    // connection to it was lost.
    virtual bool connection_works() { return true; }
    // The validator of the table names one run creates here: every name of `source_tables`
    // and every table the database already has start as used names. The base accepts any
    // name; a destination with naming rules returns its own.
    virtual std::unique_ptr<udb_validator> table_name_validator(
        const std::vector<std::u16string>& source_tables) const;

    // The existing table a conversion made from `source` (compared without case, as Access
    // names are), when the destination keeps such marks; none in the base.
    virtual std::optional<std::u16string> table_made_from(const std::u16string& source) const;
    // The origin a table of the list carries; none when it carries none.
    virtual std::optional<udb_table_origin> table_origin(const std::u16string& table) const;
    // Marks `table` as made from `origin`; a destination without marks ignores it.
    virtual void set_table_origin(const std::u16string& table, const udb_table_origin& origin);
    // The connection of another run that is copying rows into `table` now, as its mark
    // says and the destination confirms; none when no other run is, or when that cannot be
    // told. Reads the mark afresh: another run may have set it since this one started.
    virtual std::optional<std::u16string> busy_copier(const std::u16string& table);

    // Where every recordset opened from now on reports the rows the database refused; none
    // by default. The sink outlives the recordsets it is set for.
    udb_row_error_sink* row_error_sink() const noexcept { return row_error_sink_; }
    void set_row_error_sink(udb_row_error_sink* sink) noexcept { row_error_sink_ = sink; }

    std::int32_t mode() const noexcept { return mode_; }
    const std::u16string& name() const noexcept { return name_; }
    bool case_sensitive() const noexcept { return case_sensitive_; }
    const std::vector<std::u16string>& tables() const noexcept { return tables_; }
    std::vector<std::u16string>& tables() noexcept { return tables_; }
    const udb_names_map& names_map() const noexcept { return names_map_; }
    udb_names_map& names_map() noexcept { return names_map_; }
    const udb_relationships& relationships() const noexcept { return relationships_; }
    udb_relationships& relationships() noexcept { return relationships_; }

  protected:
    std::int32_t mode_;
    std::u16string name_;
    bool case_sensitive_;
    std::vector<std::u16string> tables_;
    udb_names_map names_map_;
    udb_relationships relationships_;
    udb_row_error_sink* row_error_sink_ = nullptr;
};
