#include "db2/db2_database.h"

#include <utility>

#include "db2/cli/db2_connection.h"
#include "db2/cli/db2_exception.h"
#include "db2/cli/db2_statement.h"
#include "db2/cli/db2_transaction.h"
#include "db2/ddl/db2_indexes_initializer.h"
#include "db2/ddl/db2_schema_initializer.h"
#include "db2/ddl/db2_table_remark.h"
#include "db2/names/db2_in_validator.h"
#include "db2/names/db2_sql_name.h"
#include "db2/names/db2_tn_validator.h"
#include "db2/rows/db2_recordset.h"
#include "tk/text/tk_string.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"

namespace {

// What DB2 keeps of a remark.
constexpr std::size_t db2_remark_max_bytes = 254;

std::u16string set_schema_sql(const std::u16string& schema) {
    return u"SET SCHEMA " + db2_quoted(tk_wstring::to_upper(schema));
}

}  // namespace

db2_database::db2_database(std::u16string schema, db2_connection& connection,
                           db2_in_validator& index_names)
    : udb_database(std::move(schema), 0, true), connection_(connection), index_names_(index_names) {
    TK_WTRACE(2, u"db2_database::ctor(%s)", name_.c_str());
    try {
        connection_.execute(set_schema_sql(name_));
    } catch (const db2_exception&) {
        TK_TRACE(2, "Cannot set current schema");
    }
    connection_.find_tables(name_, u"%", tables_, true);
    try {
        db2_statement statement(connection_.handle());
        statement.exec_direct(u"VALUES MON_GET_APPLICATION_ID()");
        application_id_ = statement.fetch_text().value_or(u"");
    } catch (const tk_exception& e) {
        // Unfinished copies are then marked without it, as by a run nobody can check on.
        TK_TRACE(2, "The connection's application ID cannot be read: %s", e.what());
    }
    try {
        read_origins();
    } catch (const tk_exception& e) {
        // Without them every existing table is avoided, as a table of another origin is.
        TK_TRACE(2, "The remarks of the schema's tables cannot be read: %s", e.what());
    }
}

void db2_database::read_origins() {
    const std::u16string literal = db2_string_constant(tk_wstring::to_upper(name_));
    const std::unique_ptr<db2_recordset> remarks =
        open_query(u"",
                   u"SELECT TABNAME, REMARKS FROM SYSCAT.TABLES WHERE TABSCHEMA = " + literal +
                       u" AND TYPE = 'T' AND REMARKS IS NOT NULL",
                   udb_open_read);
    remarks->reset();
    while (!remarks->is_eof()) {
        if (const udb_record* row = remarks->get_item()) {
            if (auto origin = db2_parse_table_remark(row->find_field(u"REMARKS").to_wstring())) {
                origins_[row->find_field(u"TABNAME").to_wstring()] = std::move(*origin);
            }
        }
        remarks->next();
    }
}

std::optional<std::u16string> db2_database::table_made_from(const std::u16string& source) const {
    for (const auto& [table, origin] : origins_) {
        if (udb_equal_ignore_case(origin.source, source)) {
            return table;
        }
    }
    return std::nullopt;
}

std::optional<udb_table_origin> db2_database::table_origin(const std::u16string& table) const {
    const std::u16string name = uppercase_ ? tk_wstring::to_upper(table) : table;
    if (const auto found = origins_.find(name); found != origins_.end()) {
        return found->second;
    }
    return std::nullopt;
}

void db2_database::set_table_origin(const std::u16string& table, const udb_table_origin& origin) {
    const std::u16string name = uppercase_ ? tk_wstring::to_upper(table) : table;
    udb_table_origin mark = origin;
    mark.copier = origin.finished ? std::u16string() : application_id_;
    std::u16string remark = db2_table_remark(mark);
    if (tk_utf16_to_utf8(remark).size() > db2_remark_max_bytes && !mark.copier.empty()) {
        mark.copier.clear();
        remark = db2_table_remark(mark);
    }
    if (tk_utf16_to_utf8(remark).size() > db2_remark_max_bytes) {
        TK_WTRACE(2, u"The origin of table %s is too long to be kept as its remark", name.c_str());
        return;
    }
    connection_.execute(u"COMMENT ON TABLE " + db2_quoted(name) + u" IS " +
                        db2_string_constant(remark));
    origins_[name] = mark;
}

std::optional<std::u16string> db2_database::read_remark(const std::u16string& name) {
    try {
        db2_statement statement(connection_.handle());
        statement.exec_direct(u"SELECT REMARKS FROM SYSCAT.TABLES WHERE TABSCHEMA = " +
                              db2_string_constant(tk_wstring::to_upper(name_)) +
                              u" AND TABNAME = " + db2_string_constant(name));
        return statement.fetch_text();
    } catch (const tk_exception& e) {
        TK_TRACE(2, "The remark of a table cannot be read: %s", e.what());
        return std::nullopt;
    }
}

std::optional<bool> db2_database::is_connected(const std::u16string& application_id) {
    try {
        db2_statement statement(connection_.handle());
        statement.exec_direct(
            u"SELECT COUNT(*) FROM TABLE(MON_GET_CONNECTION(CAST(NULL AS BIGINT), -2)) AS C "
            u"WHERE C.APPLICATION_ID = " +
            db2_string_constant(application_id));
        return statement.fetch_number().value_or(0) > 0;
    } catch (const tk_exception& e) {
        TK_TRACE(2, "DB2 cannot say which applications are connected: %s", e.what());
        return std::nullopt;
    }
}

std::optional<std::u16string> db2_database::busy_copier(const std::u16string& table) {
    const std::u16string name = uppercase_ ? tk_wstring::to_upper(table) : table;
    std::optional<udb_table_origin> origin;
    if (const std::optional<std::u16string> remark = read_remark(name)) {
        origin = db2_parse_table_remark(*remark);
    }
    if (origin) {
        origins_[name] = *origin;
    }
    if (!origin || origin->finished || origin->copier.empty() ||
        origin->copier == application_id_) {
        return std::nullopt;
    }
    // When DB2 cannot be asked, the copy is taken for one a run left unfinished, as a
    // copier of unknown connection is: what the re-run does to it is then told as such.
    if (is_connected(origin->copier).value_or(false)) {
        return origin->copier;
    }
    return std::nullopt;
}

db2_database::~db2_database() = default;

void db2_database::read_index_names() {
    const std::unique_ptr<db2_recordset> indexes =
        open_query(u"", u"SELECT INDNAME FROM SYSCAT.INDEXES", udb_open_read);
    indexes->reset();
    while (!indexes->is_eof()) {
        if (const udb_record* row = indexes->get_item()) {
            index_names_.add_used_name(row->find_field(u"INDNAME").to_wstring());
        }
        indexes->next();
    }
}

std::unique_ptr<udb_recordset> db2_database::create_table(const std::u16string& table,
                                                          const udb_schema& schema,
                                                          const udb_indexes& indexes) {
    return create(table, schema, indexes, nullptr);
}

std::unique_ptr<udb_recordset> db2_database::create_table_from(const std::u16string& table,
                                                               const udb_schema& schema,
                                                               const udb_indexes& indexes,
                                                               const udb_table_origin& origin) {
    return create(table, schema, indexes, &origin);
}

std::unique_ptr<udb_recordset> db2_database::create(const std::u16string& table,
                                                    const udb_schema& schema,
                                                    const udb_indexes& indexes,
                                                    const udb_table_origin* origin) {
    TK_WTRACE(2, u"db2_database::create_table(%s)", table.c_str());
    const std::u16string name = uppercase_ ? tk_wstring::to_upper(table) : table;
    if (is_table_exist(name)) {
        throw tk_mail_assertion("db2_db", __LINE__);
    }
    const db2_schema_initializer columns(name, schema, indexes, uppercase_);
    if (origin != nullptr) {
        db2_transaction unit(connection_.handle());
        columns.get_init_str(connection_);
        set_table_origin(name, *origin);
        unit.commit();
    } else {
        columns.get_init_str(connection_);
    }
    // The table exists from here on, whatever happens to its indexes.
    tables_.push_back(name);
    names_map_.add_fn_map(name, columns.names_map());
    if (!indexes.empty()) {
        read_index_names();
        const db2_indexes_initializer chosen(name, columns.schema(), indexes, columns.names_map(),
                                             uppercase_, index_names_);
        chosen.build_indexes(connection_);
    }
    return get_table(name, db2_open_created);
}

bool db2_database::delete_tab(const std::u16string& table) {
    const std::u16string name = uppercase_ ? tk_wstring::to_upper(table) : table;
    try {
        connection_.execute(u"DROP TABLE " + db2_quoted(name));
    } catch (const db2_exception&) {
        return false;
    }
    origins_.erase(name);
    return udb_database::delete_tab(name);
}

std::unique_ptr<db2_recordset> db2_database::open_table(const std::u16string& table,
                                                        std::int32_t flags) {
    TK_WTRACE(2, u"db2_database::get_table(%s)", table.c_str());
    if (!is_table_exist(table)) {
        throw tk_mail_assertion("db2_db", __LINE__);
    }
    auto table_rows =
        std::make_unique<db2_recordset>(connection_, name_, row_error_sink(), table, flags);
    table_rows->set_write_settings(write_settings_);
    return table_rows;
}

std::unique_ptr<db2_recordset> db2_database::open_query(const std::u16string& name,
                                                        const std::u16string& sql,
                                                        std::int32_t flags) {
    TK_WTRACE(2, u"db2_database::get_table(%s)", name.c_str());
    return std::make_unique<db2_recordset>(connection_, name_, row_error_sink(), name, sql, flags);
}

std::unique_ptr<udb_recordset> db2_database::get_table(const std::u16string& table,
                                                       std::int32_t flags) {
    return open_table(table, flags);
}

std::unique_ptr<udb_recordset> db2_database::get_query(const std::u16string& name,
                                                       const std::u16string& sql,
                                                       std::int32_t flags) {
    return open_query(name, sql, flags);
}

bool db2_database::test_query(const std::u16string& sql) {
    try {
        db2_statement statement(connection_.handle());
        statement.exec_direct(set_schema_sql(name_));
        statement.exec_direct(sql);
    } catch (const db2_exception&) {
        return false;
    }
    return true;
}

bool db2_database::connection_works() {
    return connection_.is_alive();
}

std::unique_ptr<udb_validator> db2_database::table_name_validator(
    const std::vector<std::u16string>& source_tables) const {
    return std::make_unique<db2_tn_validator>(source_tables, tables_);
}
