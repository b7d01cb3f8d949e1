// Connection attributes and transactions.
#include "odbc/handles/db2lite_odbc_answer.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_registry.h"
#include "odbc/handles/db2lite_odbc_stored_attribute.h"
#include "odbc/handles/db2lite_odbc_strings.h"

namespace {

using dc = db2lite_odbc_connection;

// Kept and read back only: SQLite runs every transaction serializable, stricter than any
// isolation level asked for, and the access mode and timeouts change nothing in an embedded
// database.
constexpr db2lite_stored_attribute<dc, SQLULEN> stored_numbers[] = {
    {SQL_ATTR_TXN_ISOLATION, &dc::txn_isolation},
    {SQL_ATTR_ACCESS_MODE, &dc::access_mode},
    {SQL_ATTR_LOGIN_TIMEOUT, &dc::login_timeout},
    {SQL_ATTR_CONNECTION_TIMEOUT, &dc::login_timeout},
};

SQLRETURN set_connect_attr(db2lite_odbc_connection& dbc, SQLINTEGER attribute, SQLPOINTER value,
                           const std::string& text_value) {
    const auto number = reinterpret_cast<SQLULEN>(value);
    switch (attribute) {
        case SQL_ATTR_AUTOCOMMIT:
            if (number != SQL_AUTOCOMMIT_ON && number != SQL_AUTOCOMMIT_OFF) {
                throw db2lite_msg::invalid_attribute_value();
            }
            dbc.autocommit = number == SQL_AUTOCOMMIT_ON;
            if (dbc.engine) {
                dbc.engine->set_autocommit(dbc.autocommit);
            }
            return SQL_SUCCESS;
        case db2lite_attr_connecttype:
            if (number != 1 && number != 2) {
                throw db2lite_msg::invalid_attribute_value();
            }
            dbc.connect_type = number;
            return SQL_SUCCESS;
        case db2lite_attr_current_schema:
            dbc.initial_schema = text_value;
            if (dbc.engine) {
                dbc.engine->set_current_schema(text_value);
            }
            return SQL_SUCCESS;
        case SQL_ATTR_ANSI_APP:
        case SQL_ATTR_PACKET_SIZE:
        case SQL_ATTR_QUIET_MODE:
        case SQL_ATTR_METADATA_ID:
        case SQL_ATTR_ODBC_CURSORS:
        case SQL_ATTR_TRACE:
        case SQL_ATTR_TRACEFILE:
        case SQL_ATTR_CURRENT_CATALOG:
            return SQL_SUCCESS;
        default:
            break;
    }
    const auto field = db2lite_stored_field(stored_numbers, attribute);
    if (field == nullptr) {
        throw db2lite_msg::invalid_attribute();
    }
    dbc.*field = number;
    return SQL_SUCCESS;
}

// The number attributes, which ODBC hands back as 32-bit values.
SQLUINTEGER connect_number(const db2lite_odbc_connection& dbc, SQLINTEGER attribute) {
    if (const auto field = db2lite_stored_field(stored_numbers, attribute)) {
        return static_cast<SQLUINTEGER>(dbc.*field);
    }
    switch (attribute) {
        case SQL_ATTR_AUTOCOMMIT:
            return dbc.autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        case db2lite_attr_connecttype:
            return static_cast<SQLUINTEGER>(dbc.connect_type);
        case SQL_ATTR_CONNECTION_DEAD:
            return dbc.engine ? SQL_CD_FALSE : SQL_CD_TRUE;
        case SQL_ATTR_AUTO_IPD:
            return SQL_FALSE;
        default:
            throw db2lite_msg::invalid_attribute();
    }
}

// String attributes of the DB2 CLI, in the character width the call came in.
bool is_string_attribute(SQLINTEGER attribute) {
    return attribute == db2lite_attr_current_schema || attribute == SQL_ATTR_CURRENT_CATALOG ||
           attribute == SQL_ATTR_TRACEFILE;
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC handle, SQLINTEGER attribute,
                                                    SQLPOINTER value, SQLINTEGER length) {
    return db2lite_connection_call(handle, [&](db2lite_odbc_connection& dbc) -> SQLRETURN {
        std::string text;
        if (is_string_attribute(attribute) && value != nullptr) {
            const SQLINTEGER chars = length == SQL_NTS ? SQL_NTS : length / 2;
            text = db2lite_odbc_text::from_wide(static_cast<SQLWCHAR*>(value), chars);
        }
        return set_connect_attr(dbc, attribute, value, text);
    });
}

// The driver manager replays attributes set before connecting through the ANSI entry.
DB2LITE_EXPORT SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC handle, SQLINTEGER attribute,
                                                   SQLPOINTER value, SQLINTEGER length) {
    return db2lite_connection_call(handle, [&](db2lite_odbc_connection& dbc) -> SQLRETURN {
        std::string text;
        if (is_string_attribute(attribute) && value != nullptr) {
            text = db2lite_odbc_text::from_narrow(static_cast<SQLCHAR*>(value), length);
        }
        return set_connect_attr(dbc, attribute, value, text);
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC handle, SQLINTEGER attribute,
                                                    SQLPOINTER value, SQLINTEGER capacity,
                                                    SQLINTEGER* length) {
    return db2lite_connection_call(handle, [&](db2lite_odbc_connection& dbc) -> SQLRETURN {
        if (attribute == db2lite_attr_current_schema) {
            const std::string& schema =
                dbc.engine ? dbc.engine->current_schema() : dbc.initial_schema;
            SQLLEN bytes = 0;
            db2lite_odbc_text::to_wide_bytes(schema, value, capacity, &bytes, dbc.diag);
            if (length != nullptr) {
                *length = static_cast<SQLINTEGER>(bytes);
            }
            return db2lite_success(dbc);
        }
        return db2lite_answer(value, length, connect_number(dbc, attribute));
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle,
                                            SQLSMALLINT completion) {
    auto end_one = [completion](db2lite_odbc_connection& dbc) -> SQLRETURN {
        if (completion != SQL_COMMIT && completion != SQL_ROLLBACK) {
            throw db2lite_msg::invalid_transaction_operation();
        }
        if (!dbc.engine) {
            throw db2lite_msg::connection_not_open();
        }
        if (completion == SQL_COMMIT) {
            dbc.engine->commit();
        } else {
            dbc.engine->rollback();
        }
        return SQL_SUCCESS;
    };
    if (type == SQL_HANDLE_DBC) {
        return db2lite_connection_call(handle, end_one);
    }
    if (type == SQL_HANDLE_ENV) {
        db2lite_odbc_environment* env = db2lite_env_of(handle);
        if (env == nullptr) {
            return SQL_INVALID_HANDLE;
        }
        SQLRETURN result = SQL_SUCCESS;
        for (auto* dbc : db2lite_registry_connections(env)) {
            std::lock_guard<std::recursive_mutex> lock(dbc->mutex);
            if (dbc->engine) {
                const SQLRETURN rc =
                    db2lite_odbc_call(dbc, [&]() -> SQLRETURN { return end_one(*dbc); });
                if (rc != SQL_SUCCESS) {
                    result = rc;
                }
            }
        }
        return result;
    }
    return SQL_INVALID_HANDLE;
}

}  // extern "C"
