#include "db2_test_database.h"

#include <algorithm>
#include <stdexcept>

#include "db2/cli/db2_cli.h"
#include "db2/cli/db2_diagnostics.h"
#include "tk/text/tk_utf.h"

namespace {

class raw_statement {
  public:
    explicit raw_statement(SQLHDBC connection) {
        if (SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_) != SQL_SUCCESS) {
            throw std::runtime_error("cannot allocate a statement");
        }
    }
    ~raw_statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    raw_statement(const raw_statement&) = delete;
    raw_statement& operator=(const raw_statement&) = delete;

    void exec(const std::u16string& sql) const {
        const SQLRETURN code = SQLExecDirectW(handle_, db2_sqlw(sql), SQL_NTS);
        if (!SQL_SUCCEEDED(code) && code != SQL_NO_DATA) {
            std::string text;
            for (const db2_diag_record& record : db2_read_diagnostics(SQL_HANDLE_STMT, handle_)) {
                text += tk_utf16_to_utf8(record.message);
            }
            throw std::runtime_error(tk_utf16_to_utf8(sql) + ": " + text);
        }
    }
    SQLHSTMT handle() const { return handle_; }

  private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

std::string read_text(SQLHSTMT statement, SQLUSMALLINT column) {
    std::u16string text;
    for (;;) {
        char16_t chunk[4096];
        SQLLEN length = 0;
        const SQLRETURN code =
            SQLGetData(statement, column, SQL_C_WCHAR, chunk, sizeof chunk, &length);
        if (code == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(code)) {
            throw std::runtime_error("SQLGetData failed");
        }
        if (length == SQL_NULL_DATA) {
            return "NULL";
        }
        const std::size_t room = sizeof chunk / sizeof(char16_t) - 1;
        const std::size_t got =
            (length == SQL_NO_TOTAL || static_cast<std::size_t>(length) / 2 > room)
                ? room
                : static_cast<std::size_t>(length) / 2;
        text.append(chunk, got);
        if (code == SQL_SUCCESS) {
            break;
        }
    }
    return tk_utf16_to_utf8(text);
}

}  // namespace

std::u16string db2_test_wide(const std::string& text) {
    return tk_utf8_to_utf16(text);
}

bool db2_test_logged(const std::vector<std::string>& log, const std::string& statement) {
    return std::find(log.begin(), log.end(), statement) != log.end();
}

db2_test_database::db2_test_database() {
    fixture.use_environment();
    engine.connect(db2_test_wide(fixture.dsn()), db2_test_wide(fixture.user()),
                   db2_test_wide(fixture.password()));
    engine.create_schema(schema);
    database = engine.open_db(schema, db2_test_wide(fixture.user()), u"");
}

db2_test_database::~db2_test_database() {
    database.reset();
}

std::vector<std::vector<std::string>> db2_test_database::rows(const std::u16string& sql) const {
    raw_statement statement(engine.handle());
    statement.exec(sql);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.handle(), &columns);
    std::vector<std::vector<std::string>> result;
    while (SQL_SUCCEEDED(SQLFetch(statement.handle()))) {
        std::vector<std::string> row;
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            row.push_back(read_text(statement.handle(), c));
        }
        result.push_back(std::move(row));
    }
    return result;
}

std::string db2_test_database::value(const std::u16string& sql) const {
    const auto result = rows(sql);
    if (result.size() != 1 || result[0].size() != 1) {
        throw std::runtime_error("not one value: " + tk_utf16_to_utf8(sql));
    }
    return result[0][0];
}

std::vector<std::string> db2_test_database::take_log() const {
    std::vector<std::string> log = fixture.statement_log();
    fixture.clear_statement_log();
    return log;
}

void db2_test_database::run(const std::u16string& sql) const {
    raw_statement statement(engine.handle());
    statement.exec(sql);
}
