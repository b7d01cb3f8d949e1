#include "db2/db2_engine.h"

#include "db2/cli/db2_exception.h"
#include "db2/cli/db2_statement.h"
#include "db2/db2_database.h"
#include "db2/names/db2_in_validator.h"
#include "db2/names/db2_sql_name.h"
#include "tk/text/tk_string.h"
#include "tk/tk_trace_log.h"

namespace {

// What the trace shows of a password: never its text.
const char16_t* masked(const std::u16string& password) {
    return password.empty() ? u"" : u"***";
}

}  // namespace

db2_engine::db2_engine() : in_validator_(std::make_unique<db2_in_validator>()) {
    TK_TRACE(2, "db2_engine::ctor");
}

db2_engine::~db2_engine() {
    TK_TRACE(2, "db2_engine::dtor");
}

std::vector<std::u16string> db2_engine::get_contents() {
    TK_TRACE(2, "db2_engine::get_contents");
    if (!connected()) {
        throw db2_exception("Not connected to DB2 server");
    }
    std::vector<std::u16string> schemas;
    find_tables(u"%", u"", schemas);
    return schemas;
}

bool db2_engine::is_schema_exist(const std::u16string& name) {
    for (const std::u16string& schema : get_contents()) {
        if (schema == name) {
            return true;
        }
    }
    return is_schema_in_catalog(name);
}

bool db2_engine::is_schema_in_catalog(const std::u16string& name) {
    // A schema without tables has no rows in the table list, yet creating it again fails.
    try {
        db2_statement statement(handle());
        const SQLHSTMT h = statement.handle();
        SQLLEN name_length = static_cast<SQLLEN>(name.size() * sizeof(char16_t));
        statement.check(SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                         name.size() + 1, 0, db2_sqlw(name), name_length,
                                         &name_length));
        statement.exec_direct(u"SELECT count(*) FROM SYSCAT.SCHEMATA WHERE SCHEMANAME = ?");
        return statement.fetch_number().value_or(0) > 0;
    } catch (const db2_exception&) {
        return false;
    }
}

void db2_engine::create_schema(const std::u16string& name) {
    execute(u"CREATE SCHEMA " + db2_quoted(tk_wstring::to_upper(name)));
}

std::unique_ptr<db2_database> db2_engine::open_db(const std::u16string& schema,
                                                  const std::u16string& user,
                                                  const std::u16string& password) {
    TK_WTRACE(2, u"db2_engine::open_db( %s, %s, %s )", schema.c_str(), user.c_str(),
              masked(password));
    return std::make_unique<db2_database>(schema, *this, *in_validator_);
}
