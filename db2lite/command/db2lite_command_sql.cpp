// `db2lite sql`: a small interactive client over the ODBC driver manager, so a database can
// be looked at exactly as a client sees it.
#include "command/db2lite_command_sql.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/db2lite_password.h"

namespace {

// Every diagnostic record of a handle, one per line.
void print_diagnostics(SQLSMALLINT type, SQLHANDLE handle, std::ostream& err) {
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length);
        if (!SQL_SUCCEEDED(rc)) {
            return;
        }
        err << message << '\n';
    }
}

std::string column_value(SQLHSTMT stmt, SQLUSMALLINT column, bool& is_null) {
    std::string value;
    std::vector<char> buffer(4096);
    is_null = false;
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_CHAR, buffer.data(),
                                        static_cast<SQLLEN>(buffer.size()), &indicator);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            throw std::runtime_error("SQLGetData failed");
        }
        if (indicator == SQL_NULL_DATA) {
            is_null = true;
            break;
        }
        const std::size_t piece =
            indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(buffer.size())
                ? buffer.size() - 1
                : static_cast<std::size_t>(indicator);
        value.append(buffer.data(), piece);
        if (rc == SQL_SUCCESS) {
            break;
        }
    }
    return value;
}

void print_result(SQLHSTMT stmt, SQLSMALLINT columns, std::ostream& out) {
    std::vector<std::string> names;
    std::vector<std::size_t> widths;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0;
        SQLLEN display = 0;
        SQLColAttribute(stmt, c, SQL_DESC_NAME, name, sizeof name, &length, nullptr);
        SQLColAttribute(stmt, c, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &display);
        names.emplace_back(reinterpret_cast<char*>(name));
        const std::size_t shown = static_cast<std::size_t>(std::clamp<SQLLEN>(display, 1, 40));
        widths.push_back(std::max(names.back().size(), shown));
    }
    auto pad = [&out](const std::string& text, std::size_t width) {
        out << text;
        for (std::size_t i = text.size(); i < width; ++i) {
            out << ' ';
        }
    };
    for (std::size_t c = 0; c < names.size(); ++c) {
        pad(names[c], widths[c]);
        out << (c + 1 < names.size() ? " " : "\n");
    }
    for (std::size_t c = 0; c < names.size(); ++c) {
        out << std::string(widths[c], '-') << (c + 1 < names.size() ? " " : "\n");
    }
    std::size_t rows = 0;
    while (true) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) {
            break;
        }
        if (!SQL_SUCCEEDED(rc)) {
            throw std::runtime_error("fetch failed");
        }
        ++rows;
        for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
            bool is_null = false;
            const std::string value = column_value(stmt, c, is_null);
            pad(is_null ? "-" : value, widths[c - 1]);
            out << (c < columns ? " " : "\n");
        }
    }
    out << "\n  " << rows << " record(s) selected.\n\n";
}

bool run_statement(SQLHDBC dbc, const std::string& sql, std::ostream& out, std::ostream& err) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))) {
        print_diagnostics(SQL_HANDLE_DBC, dbc, err);
        return false;
    }
    bool ok = true;
    const SQLRETURN rc =
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    if (rc == SQL_SUCCESS_WITH_INFO) {
        print_diagnostics(SQL_HANDLE_STMT, stmt, err);
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        print_diagnostics(SQL_HANDLE_STMT, stmt, err);
        ok = false;
    } else {
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        try {
            if (columns > 0) {
                print_result(stmt, columns, out);
            } else {
                SQLLEN count = -1;
                SQLRowCount(stmt, &count);
                out << "DB20000I  The SQL command completed successfully.";
                if (count >= 0) {
                    out << "  " << count << " row(s) affected.";
                }
                out << "\n\n";
            }
        } catch (const std::exception&) {
            print_diagnostics(SQL_HANDLE_STMT, stmt, err);
            ok = false;
        }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return ok;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

int db2lite_run_sql(const std::string& dsn, const std::string& user, std::string& password,
                    std::istream& in, std::ostream& out, std::ostream& err) {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const SQLRETURN rc = SQLConnect(
        dbc, reinterpret_cast<SQLCHAR*>(const_cast<char*>(dsn.c_str())), SQL_NTS,
        reinterpret_cast<SQLCHAR*>(const_cast<char*>(user.c_str())), SQL_NTS,
        reinterpret_cast<SQLCHAR*>(password.data()), static_cast<SQLSMALLINT>(password.size()));
    db2lite_password::wipe(password);
    if (!SQL_SUCCEEDED(rc)) {
        print_diagnostics(SQL_HANDLE_DBC, dbc, err);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return 1;
    }
    int status = 0;
    std::string statement;
    std::string line;
    auto flush = [&] {
        const std::string sql = trim(statement);
        statement.clear();
        if (!sql.empty() && !run_statement(dbc, sql, out, err)) {
            status = 1;
        }
    };
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.rfind("--", 0) == 0) {
            continue;
        }
        if (!t.empty() && t.back() == ';') {
            statement += t.substr(0, t.size() - 1);
            flush();
        } else {
            statement += line;
            statement += '\n';
        }
    }
    flush();
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return status;
}
