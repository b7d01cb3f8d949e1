// The environment's attributes: the ODBC version the application speaks, and the pooling
// settings the driver accepts and ignores.
#include "odbc/handles/db2lite_odbc_answer.h"
#include "odbc/handles/db2lite_odbc_call.h"

extern "C" {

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
