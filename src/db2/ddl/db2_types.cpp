#include "db2/ddl/db2_types.h"

#include "tk/text/tk_wformat.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_schema.h"

std::u16string db2_column_type(const t_ftd& field) {
    switch (field.vartype) {
        case VT_I2:
        case VT_UI1:
            return u"SMALLINT";
        case VT_I4:
        case VT_UI2:
        case VT_INT:
            return u"INTEGER";
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
        case VT_UINT:
            return u"BIGINT";
        case VT_R4:
            return u"FLOAT";
        case VT_R8:
            return u"DOUBLE";
        case VT_CY:
            return u"DECIMAL(19, 4)";
        case VT_DATE:
            if (field.type_detail == 2) {
                return u"DATE";
            }
            if (field.type_detail == 3) {
                return u"TIME";
            }
            return u"TIMESTAMP";
        case VT_BSTR:
        case VT_LPWSTR:
            TK_TRACE(1, "process as text");
            if (db2_is_unbounded_size(field.size)) {
                return u"CLOB";
            }
            return tk_wformat(u"VARGRAPHIC(%d) ", static_cast<int>(field.size));
        case VT_BOOL:
        case VT_I1:
            return u"CHAR(1)";
        case VT_DECIMAL: {
            const int scale = field.type_detail & 0xFF;
            const int precision = (field.type_detail >> 8) & 0xFF;
            // No precision: a calculated column whose values each carry their own scale;
            // DB2 has no DECIMAL(0,0), and DECFLOAT(34) keeps every such value exactly.
            if (precision == 0 || precision > 31) {
                return u"DECFLOAT(34)";
            }
            return tk_wformat(u"DECIMAL(%d,%d)", precision, scale);
        }
        case VT_BLOB:
            TK_TRACE(1, "process as binary");
            if (db2_is_unbounded_size(field.size)) {
                return u"BLOB";
            }
            return tk_wformat(u"VARCHAR(%d) FOR BIT DATA", static_cast<int>(field.size));
        default:
            throw tk_mail_assertion("db2_util", __LINE__);
    }
}

VARTYPE get_vartype(SQLSMALLINT sql_type) {
    TK_TRACE(1, "ora_type::get_vartype()");
    switch (sql_type) {
        case SQL_BIGINT:
            return VT_I8;
        case SQL_TINYINT:
            return VT_I1;
        case SQL_BIT:
            return VT_BOOL;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_DECFLOAT:
            return VT_DECIMAL;
        case SQL_INTEGER:
            return VT_I4;
        case SQL_SMALLINT:
            return VT_I2;
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            return VT_R8;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
            return VT_DATE;
        case SQL_BINARY:
        case SQL_VARBINARY:
            return VT_UI1_ARRAY;
        case SQL_BLOB:
            return VT_BLOB;
        default:
            return VT_BSTR;
    }
}
