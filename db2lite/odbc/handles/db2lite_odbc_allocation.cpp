// Allocating and releasing handles: environments, connections, statements. A handle that
// still owns others is not released.
#include <algorithm>
#include <mutex>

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

}  // extern "C"
