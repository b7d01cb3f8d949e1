// SQLGetFunctions: the driver manager believes it, so it lists exactly what is exported.
#include "odbc/handles/db2lite_odbc_call.h"

namespace {

constexpr SQLUSMALLINT exported[] = {
    SQL_API_SQLALLOCHANDLE,   SQL_API_SQLFREEHANDLE,     SQL_API_SQLSETENVATTR,
    SQL_API_SQLGETENVATTR,    SQL_API_SQLCONNECT,        SQL_API_SQLDRIVERCONNECT,
    SQL_API_SQLDISCONNECT,    SQL_API_SQLSETCONNECTATTR, SQL_API_SQLGETCONNECTATTR,
    SQL_API_SQLENDTRAN,       SQL_API_SQLGETDIAGREC,     SQL_API_SQLGETDIAGFIELD,
    SQL_API_SQLPREPARE,       SQL_API_SQLEXECDIRECT,     SQL_API_SQLEXECUTE,
    SQL_API_SQLPARAMDATA,     SQL_API_SQLPUTDATA,        SQL_API_SQLNUMPARAMS,
    SQL_API_SQLBINDPARAMETER, SQL_API_SQLDESCRIBEPARAM,  SQL_API_SQLROWCOUNT,
    SQL_API_SQLMORERESULTS,   SQL_API_SQLCANCEL,         SQL_API_SQLCLOSECURSOR,
    SQL_API_SQLFREESTMT,      SQL_API_SQLSETSTMTATTR,    SQL_API_SQLGETSTMTATTR,
    SQL_API_SQLBINDCOL,       SQL_API_SQLFETCH,          SQL_API_SQLFETCHSCROLL,
    SQL_API_SQLSETPOS,        SQL_API_SQLGETDATA,        SQL_API_SQLNUMRESULTCOLS,
    SQL_API_SQLDESCRIBECOL,   SQL_API_SQLCOLATTRIBUTE,   SQL_API_SQLTABLES,
    SQL_API_SQLCOLUMNS,       SQL_API_SQLGETINFO,        SQL_API_SQLGETFUNCTIONS,
};

bool is_exported(SQLUSMALLINT id) {
    for (const SQLUSMALLINT e : exported) {
        if (e == id) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

DB2LITE_EXPORT SQLRETURN SQL_API SQLGetFunctions(SQLHDBC handle, SQLUSMALLINT id,
                                                 SQLUSMALLINT* supported) {
    return db2lite_connection_call(handle, [&](db2lite_odbc_connection&) -> SQLRETURN {
        if (supported == nullptr) {
            throw db2lite_msg::invalid_argument_value();
        }
        if (id == SQL_API_ODBC3_ALL_FUNCTIONS) {
            for (int i = 0; i < SQL_API_ODBC3_ALL_FUNCTIONS_SIZE; ++i) {
                supported[i] = 0;
            }
            for (const SQLUSMALLINT e : exported) {
                // Bit e of the 16-bit words, as SQL_FUNC_EXISTS reads it.
                supported[e >> 4] |= static_cast<SQLUSMALLINT>(1u << (e & 0x000F));
            }
        } else if (id == SQL_API_ALL_FUNCTIONS) {
            for (SQLUSMALLINT i = 0; i < 100; ++i) {
                supported[i] = is_exported(i) ? SQL_TRUE : SQL_FALSE;
            }
        } else {
            *supported = is_exported(id) ? SQL_TRUE : SQL_FALSE;
        }
        return SQL_SUCCESS;
    });
}

}  // extern "C"
