// Handle allocation and release, and the environment's attributes.
#include <algorithm>
#include <mutex>

#include "odbc/handles/db2lite_odbc_answer.h"
#include "odbc/handles/db2lite_odbc_call.h"
#include "odbc/handles/db2lite_odbc_registry.h"

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input,
                                                SQLHANDLE* output) {
    if (output == nullptr) {
        return SQL_ERROR;
    }
    switch (type) {
        case SQL_HANDLE_ENV: {
            auto* env = new (std::nothrow) db2lite_odbc_environment();
            *output = env;
            return env != nullptr ? SQL_SUCCESS : SQL_ERROR;
        }
        case SQL_HANDLE_DBC: {
            db2lite_odbc_environment* env = db2lite_env_of(input);
            if (env == nullptr) {
                return SQL_INVALID_HANDLE;
            }
            return db2lite_odbc_call(env, [&]() -> SQLRETURN {
                auto* dbc = new db2lite_odbc_connection(env);
                db2lite_registry_add(dbc);
                *output = dbc;
                return SQL_SUCCESS;
            });
        }
        case SQL_HANDLE_STMT: {
            return db2lite_connection_call(input, [&](db2lite_odbc_connection& dbc) -> SQLRETURN {
                if (!dbc.engine) {
                    throw db2lite_msg::connection_not_open();
                }
                auto* stmt = new db2lite_odbc_statement(&dbc);
                dbc.statements.push_back(stmt);
                *output = stmt;
                return SQL_SUCCESS;
            });
        }
        default: {
            db2lite_odbc_handle* handle = db2lite_dbc_of(input);
            if (handle == nullptr) {
                handle = db2lite_env_of(input);
            }
            if (handle == nullptr) {
                return SQL_INVALID_HANDLE;
            }
            return db2lite_odbc_call(
                handle, []() -> SQLRETURN { throw db2lite_msg::driver_not_capable(); });
        }
    }
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    switch (type) {
        case SQL_HANDLE_ENV: {
            db2lite_odbc_environment* env = db2lite_env_of(handle);
            if (env == nullptr) {
                return SQL_INVALID_HANDLE;
            }
            if (db2lite_registry_has_connections(env)) {
                return db2lite_odbc_call(
                    env, []() -> SQLRETURN { throw db2lite_msg::function_sequence_error(); });
            }
            env->magic = 0;
            delete env;
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_DBC: {
            db2lite_odbc_connection* dbc = db2lite_dbc_of(handle);
            if (dbc == nullptr) {
                return SQL_INVALID_HANDLE;
            }
            {
                std::lock_guard<std::recursive_mutex> lock(dbc->mutex);
                if (dbc->engine) {
                    return db2lite_odbc_call(
                        dbc, []() -> SQLRETURN { throw db2lite_msg::function_sequence_error(); });
                }
            }
            db2lite_registry_remove(dbc);
            dbc->magic = 0;
            delete dbc;
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_STMT:
            return db2lite_drop_statement(handle);
        default:
            return SQL_INVALID_HANDLE;
    }
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV handle, SQLINTEGER attribute,
                                               SQLPOINTER value, SQLINTEGER) {
    db2lite_odbc_environment* env = db2lite_env_of(handle);
    if (env == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    return db2lite_odbc_call(env, [&]() -> SQLRETURN {
        const auto number = static_cast<SQLINTEGER>(reinterpret_cast<SQLLEN>(value));
        switch (attribute) {
            case SQL_ATTR_ODBC_VERSION:
                if (number != SQL_OV_ODBC2 && number != SQL_OV_ODBC3 && number != SQL_OV_ODBC3_80) {
                    throw db2lite_msg::invalid_attribute_value();
                }
                env->odbc_version = number;
                return SQL_SUCCESS;
            case SQL_ATTR_CONNECTION_POOLING:
            case SQL_ATTR_CP_MATCH:
            case SQL_ATTR_OUTPUT_NTS:
                return SQL_SUCCESS;
            default:
                throw db2lite_msg::invalid_attribute();
        }
    });
}

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV handle, SQLINTEGER attribute,
                                               SQLPOINTER value, SQLINTEGER, SQLINTEGER* length) {
    db2lite_odbc_environment* env = db2lite_env_of(handle);
    if (env == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    return db2lite_odbc_call(env, [&]() -> SQLRETURN {
        SQLINTEGER result = 0;
        switch (attribute) {
            case SQL_ATTR_ODBC_VERSION:
                result = env->odbc_version;
                break;
            case SQL_ATTR_CONNECTION_POOLING:
                result = SQL_CP_OFF;
                break;
            case SQL_ATTR_CP_MATCH:
                result = SQL_CP_STRICT_MATCH;
                break;
            case SQL_ATTR_OUTPUT_NTS:
                result = SQL_TRUE;
                break;
            default:
                throw db2lite_msg::invalid_attribute();
        }
        return db2lite_answer(value, length, result);
    });
}

}  // extern "C"
