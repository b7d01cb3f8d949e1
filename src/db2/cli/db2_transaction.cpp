#include "db2/cli/db2_transaction.h"

#include "db2/cli/db2_diagnostics.h"
#include "tk/tk_trace_log.h"

namespace {

SQLRETURN set_autocommit(SQLHDBC connection, bool on) {
    return SQLSetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT,
                              db2_attr_value(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                              SQL_IS_UINTEGER);
}

}  // namespace

db2_transaction::db2_transaction(SQLHDBC connection) : connection_(connection) {
    db2_check_err(set_autocommit(connection_, false), SQL_HANDLE_DBC, connection_);
}

db2_transaction::~db2_transaction() {
    if (open_ && !SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK))) {
        TK_TRACE(3, "A unit of work could not be rolled back");
    }
    if (!SQL_SUCCEEDED(set_autocommit(connection_, true))) {
        TK_TRACE(3, "Autocommit could not be switched on again");
    }
}

void db2_transaction::commit() {
    db2_check_err(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), SQL_HANDLE_DBC, connection_);
    open_ = false;
}
