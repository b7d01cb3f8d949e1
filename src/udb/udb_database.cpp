#include "udb/udb_database.h"

#include <utility>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"

udb_database::udb_database(std::u16string name, std::int32_t mode, bool case_sensitive)
    : mode_(mode), name_(std::move(name)), case_sensitive_(case_sensitive) {
    TK_WTRACE(1, u"udb_database::ctor(%s)", name_.c_str());
}

udb_database::~udb_database() {
    TK_TRACE(1, "udb_database::dtor");
}

bool udb_database::is_table_exist(const std::u16string& table) {
    TK_WTRACE(1, u"udb_database::is_table_exist(%s)", table.c_str());
    for (const std::u16string& listed : tables_) {
        TK_WTRACE(1, u"Compare with %s", listed.c_str());
        if (udb_names_equal(listed, table, case_sensitive_)) {
            TK_TRACE(1, "table exists");
            return true;
        }
    }
    TK_TRACE(1, "table not found");
    return false;
}

bool udb_database::delete_tab(const std::u16string& table) {
    TK_WTRACE(1, u"udb_database::delete_tab (%s)", table.c_str());
    for (auto it = tables_.begin(); it != tables_.end(); ++it) {
        if (udb_names_equal(*it, table, case_sensitive_)) {
            tables_.erase(it);
            return true;
        }
    }
    throw tk_mail_assertion("udb_db", 44);
}

void udb_database::create_relationships(const udb_relationships&) {}

std::unique_ptr<udb_recordset> udb_database::get_stored_query(const std::u16string&, std::int32_t) {
    // Asked only of a database that said it keeps the query.
    throw tk_mail_assertion("udb_db", __LINE__);
}

std::unique_ptr<udb_recordset> udb_database::create_table_from(const std::u16string& table,
                                                               const udb_schema& schema,
                                                               const udb_indexes& indexes,
                                                               const udb_table_origin& origin) {
    std::unique_ptr<udb_recordset> created = create_table(table, schema, indexes);
    set_table_origin(table, origin);
    return created;
}

std::optional<std::u16string> udb_database::table_made_from(const std::u16string&) const {
    return std::nullopt;
}

std::optional<udb_table_origin> udb_database::table_origin(const std::u16string&) const {
    return std::nullopt;
}

void udb_database::set_table_origin(const std::u16string&, const udb_table_origin&) {}

std::optional<std::u16string> udb_database::busy_copier(const std::u16string&) {
    return std::nullopt;
}

std::unique_ptr<udb_validator> udb_database::table_name_validator(
    const std::vector<std::u16string>& source_tables) const {
    auto validator = std::make_unique<udb_validator>();
    for (const std::u16string& name : source_tables) {
        validator->add_used_name(name);
    }
    for (const std::u16string& name : tables_) {
        validator->add_used_name(name);
    }
    return validator;
}
