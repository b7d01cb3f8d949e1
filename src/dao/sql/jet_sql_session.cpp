#include "dao/sql/jet_sql_session.h"

#include <vector>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/jet_sql_connection.h"
#include "dao/sql/parse/jet_sql_parser.h"
#include "dao/sql/translate/jet_sql_translator.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

class jet_sql_session::catalog : public jet_sql_catalog {
  public:
    explicit catalog(jet_sql_session& session) : session_(session) {}

    const jet_sql_table_info* find_table(std::u16string_view name) override {
        return session_.source_.find_table(name);
    }
    std::optional<std::u16string> find_saved_query(std::u16string_view name) override {
        return session_.source_.find_saved_query(name);
    }
    std::u16string copy_name(const jet_sql_table_info& table) override {
        return session_.copy_of(table).name;
    }

  private:
    jet_sql_session& session_;
};

namespace {

std::string ascii(std::u16string_view text) {
    return tk_utf16_to_utf8(text);
}

const char* declared_type(jet_sql_type type) {
    switch (type) {
        case jet_sql_boolean:
        case jet_sql_byte:
        case jet_sql_integer:
        case jet_sql_long:
        case jet_sql_big_int:
        case jet_sql_currency:
            return "INTEGER";
        case jet_sql_single:
        case jet_sql_double:
        case jet_sql_date:
            return "REAL";
        case jet_sql_text:
        case jet_sql_memo:
            return "TEXT COLLATE jet_text";
        case jet_sql_decimal:
            return "TEXT";
        default:
            return "BLOB";
    }
}

// Finalizes a statement of our own however the copy ends.
struct statement_holder {
    sqlite3_stmt* statement = nullptr;
    ~statement_holder() { sqlite3_finalize(statement); }
};

}  // namespace

jet_sql_session::jet_sql_session(jet_sql_table_source& source)
    : connection_(std::make_shared<jet_sql_connection>()), source_(source) {
    TK_TRACE(2, "jet_sql_session::jet_sql_session");
}

jet_sql_session::~jet_sql_session() {
    TK_TRACE(2, "jet_sql_session::~jet_sql_session");
}

jet_sql_session::copy& jet_sql_session::copy_of(const jet_sql_table_info& table) {
    copy& entry = copies_[&table];
    if (entry.name.empty()) {
        entry.name = u"t" + tk_utf8_to_utf16(std::to_string(++copy_count_));
    }
    return entry;
}

bool jet_sql_session::ensure_copies(const jet_sql_translation& translation) {
    bool renamed = false;
    for (const auto& use : translation.tables) {
        copy& entry = copy_of(*use.table);
        bool complete = entry.made;
        for (int column : use.columns) {
            complete = complete && entry.columns.count(column) != 0;
        }
        if (complete) {
            continue;
        }
        std::set<int> columns = entry.columns;
        columns.insert(use.columns.begin(), use.columns.end());
        if (entry.made) {
            // A copy a running cursor reads cannot be dropped: the new one takes a new name.
            const std::string drop = "DROP TABLE " + ascii(entry.name);
            if (sqlite3_exec(connection_->db, drop.c_str(), nullptr, nullptr, nullptr) !=
                SQLITE_OK) {
                TK_TRACE(2, "Copy %s is in use; copying under a new name",
                         ascii(entry.name).c_str());
                entry.name = u"t" + tk_utf8_to_utf16(std::to_string(++copy_count_));
                renamed = true;
            }
            entry.made = false;
        }
        make_copy(*use.table, entry, columns);
    }
    return renamed;
}

void jet_sql_session::make_copy(const jet_sql_table_info& table, copy& target,
                                const std::set<int>& columns) {
    TK_WTRACE(2, u"jet_sql_session: copying table '%s' into %s", table.name.c_str(),
              target.name.c_str());
    const std::string name = ascii(target.name);
    std::string create = "CREATE TABLE " + name + " (";
    std::string insert = "INSERT INTO " + name + " (";
    std::string values = ") VALUES (";
    if (columns.empty()) {
        // Only the rows are counted: one empty column holds them.
        create += "jet_row";
        insert += "jet_row";
        values += "NULL";
    }
    bool first = true;
    for (int column : columns) {
        const std::string column_name = ascii(jet_sql_copy_column(column));
        const char* separator = first ? "" : ", ";
        create += separator + column_name + " " +
                  declared_type(table.columns[static_cast<size_t>(column)].type);
        insert += separator + column_name;
        values += first ? "?" : ", ?";
        first = false;
    }
    create += ")";
    insert += values + ")";

    connection_->execute("BEGIN");
    try {
        connection_->execute(create.c_str());
        statement_holder statement;
        const int rc = sqlite3_prepare_v3(connection_->db, insert.c_str(), -1,
                                          SQLITE_PREPARE_PERSISTENT, &statement.statement, nullptr);
        if (rc != SQLITE_OK) {
            connection_->fail(rc, "Copying a table");
        }
        jet_sql_row_sink sink(statement.statement, static_cast<int>(columns.size()));
        const std::vector<int> wanted(columns.begin(), columns.end());
        source_.read_rows(table, wanted, sink);
        TK_TRACE(2, "jet_sql_session: copied %lld rows", static_cast<long long>(sink.rows()));
    } catch (...) {
        sqlite3_exec(connection_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    connection_->execute("COMMIT");
    target.columns = columns;
    target.made = true;
}

std::unique_ptr<jet_sql_cursor> jet_sql_session::open(std::u16string_view jet_sql) {
    TK_WTRACE(2, u"jet_sql_session::open(%s)", std::u16string(jet_sql).c_str());
    catalog tables(*this);
    jet_sql_translation translation = jet_sql_translate(jet_sql, tables);
    if (ensure_copies(translation)) {
        translation = jet_sql_translate(jet_sql, tables);
        ensure_copies(translation);
    }
    sqlite3_stmt* statement = nullptr;
    connection_->authorizing = true;
    const int rc = sqlite3_prepare16_v3(connection_->db, translation.sql.data(),
                                        static_cast<int>(translation.sql.size() * sizeof(char16_t)),
                                        0, &statement, nullptr);
    connection_->authorizing = false;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        TK_WTRACE(2, u"Cannot prepare: %s", translation.sql.c_str());
        connection_->fail(rc, "The query cannot be run");
    }
    return std::unique_ptr<jet_sql_cursor>(
        new jet_sql_cursor(connection_, statement, std::move(translation.columns)));
}

std::int64_t jet_sql_session::count_rows(std::u16string_view jet_sql) {
    const std::u16string wrapped =
        u"select count(*) from (" + std::u16string(jet_sql_statement_body(jet_sql)) + u")";
    const auto cursor = open(wrapped);
    if (!cursor->next()) {
        return 0;
    }
    return cursor->value(0).integer;
}

bool jet_sql_session::test(std::u16string_view jet_sql) noexcept {
    try {
        const auto cursor = open(jet_sql);
        // Access computes the first row when it opens a query: its values must convert.
        if (cursor->next()) {
            for (size_t i = 0; i < cursor->columns().size(); ++i) {
                cursor->value(i);
            }
        }
        return true;
    } catch (const std::exception& error) {
        TK_TRACE(2, "jet_sql_session::test: %s", error.what());
        return false;
    }
}

bool jet_sql_session::translates(std::u16string_view jet_sql) noexcept {
    try {
        catalog tables(*this);
        jet_sql_translate(jet_sql, tables);
        return true;
    } catch (const std::exception& error) {
        TK_TRACE(2, "jet_sql_session::translates: %s", error.what());
        return false;
    }
}
