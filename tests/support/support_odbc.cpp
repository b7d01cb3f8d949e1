#include "support_odbc.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <stdexcept>

#include "tk/text/tk_utf.h"

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

SQLWCHAR* wide(std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(text.data());
}

std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, record, state, &native, message,
                                          sizeof message / sizeof message[0], &length))) {
            break;
        }
        text += tk_utf16_to_utf8(reinterpret_cast<const char16_t*>(message));
        text += '\n';
    }
    return text;
}

void check(SQLRETURN code, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (!SQL_SUCCEEDED(code)) {
        throw std::runtime_error(std::string(what) + " failed: " + diagnostics(type, handle));
    }
}

db_cell::kind_t kind_of(SQLSMALLINT sql_type) {
    switch (sql_type) {
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_TINYINT:
        case SQL_BIT:
            return db_cell::integer;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return db_cell::floating;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
        case -98:  // BLOB
            return db_cell::bytes;
        default:
            return db_cell::text;
    }
}

// One value with SQLGetData, in as many pieces as it takes.
db_cell read_cell(SQLHSTMT statement, SQLUSMALLINT column, db_cell::kind_t kind) {
    db_cell cell;
    SQLLEN indicator = 0;
    // A number in one piece into its member of the cell.
    auto read_number = [&](SQLSMALLINT c_type, auto& value) {
        check(SQLGetData(statement, column, c_type, &value, 0, &indicator), SQL_HANDLE_STMT,
              statement, "SQLGetData");
        if (indicator != SQL_NULL_DATA) {
            cell.kind = kind;
        } else {
            value = {};
        }
        return cell;
    };
    if (kind == db_cell::integer) {
        static_assert(sizeof(SQLBIGINT) == sizeof cell.integer_value);
        return read_number(SQL_C_SBIGINT, cell.integer_value);
    }
    if (kind == db_cell::floating) {
        return read_number(SQL_C_DOUBLE, cell.floating_value);
    }
    const bool binary = kind == db_cell::bytes;
    const SQLSMALLINT c_type = binary ? SQL_C_BINARY : SQL_C_WCHAR;
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const SQLRETURN code =
            SQLGetData(statement, column, c_type, buffer, sizeof buffer, &indicator);
        if (code == SQL_NO_DATA) {
            break;
        }
        check(code, SQL_HANDLE_STMT, statement, "SQLGetData");
        if (indicator == SQL_NULL_DATA) {
            return cell;
        }
        // A piece fills the buffer (less the terminator of text) unless it is the last.
        const std::size_t capacity = binary ? sizeof buffer : sizeof buffer - sizeof(SQLWCHAR);
        const std::size_t piece =
            indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > capacity
                ? capacity
                : static_cast<std::size_t>(indicator);
        bytes.append(buffer, piece);
        if (code == SQL_SUCCESS) {
            break;
        }
    }
    cell.kind = kind;
    if (binary) {
        cell.text_value = std::move(bytes);
    } else {
        cell.text_value = tk_utf16_to_utf8(
            std::u16string_view(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2));
    }
    return cell;
}

// A statement handle freed on every way out.
class statement_handle {
  public:
    explicit statement_handle(SQLHDBC connection) {
        check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_), SQL_HANDLE_DBC, connection,
              "SQLAllocHandle");
    }
    ~statement_handle() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    statement_handle(const statement_handle&) = delete;
    statement_handle& operator=(const statement_handle&) = delete;
    SQLHSTMT get() const noexcept { return handle_; }

  private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

}  // namespace

odbc_session::odbc_session(const std::string& dsn, const std::string& user,
                           const std::string& password) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_);
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
    std::u16string wide_dsn = tk_utf8_to_utf16(dsn);
    std::u16string wide_user = tk_utf8_to_utf16(user);
    std::u16string wide_password = tk_utf8_to_utf16(password);
    const SQLRETURN code = SQLConnectW(connection_, wide(wide_dsn), SQL_NTS, wide(wide_user),
                                       SQL_NTS, wide(wide_password), SQL_NTS);
    if (!SQL_SUCCEEDED(code)) {
        const std::string text = diagnostics(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        throw std::runtime_error("cannot connect to " + dsn + ": " + text);
    }
}

odbc_session::~odbc_session() {
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

db_result odbc_session::query(const std::string& sql) {
    const statement_handle statement(connection_);
    const SQLHSTMT h = statement.get();
    std::u16string text = tk_utf8_to_utf16(sql);
    check(SQLExecDirectW(h, wide(text), SQL_NTS), SQL_HANDLE_STMT, h, sql.c_str());
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(h, &count), SQL_HANDLE_STMT, h, "SQLNumResultCols");
    db_result result;
    std::vector<db_cell::kind_t> kinds;
    for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT name_length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        check(SQLDescribeColW(h, column, name, 256, &name_length, &type, &size, &digits, &nullable),
              SQL_HANDLE_STMT, h, "SQLDescribeColW");
        result.columns.push_back(tk_utf16_to_utf8(reinterpret_cast<const char16_t*>(name)));
        result.sql_types.push_back(type);
        kinds.push_back(kind_of(type));
    }
    for (;;) {
        const SQLRETURN code = SQLFetch(h);
        if (code == SQL_NO_DATA) {
            break;
        }
        check(code, SQL_HANDLE_STMT, h, "SQLFetch");
        db_row row;
        for (SQLUSMALLINT column = 1; column <= static_cast<SQLUSMALLINT>(count); ++column) {
            row.push_back(read_cell(h, column, kinds[column - 1]));
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

void odbc_session::execute(const std::string& sql) {
    const statement_handle statement(connection_);
    std::u16string text = tk_utf8_to_utf16(sql);
    check(SQLExecDirectW(statement.get(), wide(text), SQL_NTS), SQL_HANDLE_STMT, statement.get(),
          sql.c_str());
}

std::int64_t odbc_session::scalar(const std::string& sql) {
    const db_result result = query(sql);
    if (result.rows.empty() || result.rows[0].empty() || result.rows[0][0].is_null()) {
        throw std::runtime_error("no value from " + sql);
    }
    const db_cell& cell = result.rows[0][0];
    return cell.kind == db_cell::integer ? cell.integer_value : std::stoll(cell.text_value);
}

std::string to_hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
