#include <gtest/gtest.h>

#include "db2/ddl/db2_types.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_exception.h"
#include "udb/udb_schema.h"

namespace {

struct type_case {
    VARTYPE vartype;
    std::uint32_t size;
    std::int32_t type_detail;
    const char16_t* expected;
};

TEST(db2_column_type, maps_every_value_type_of_the_model) {
    const type_case cases[] = {
        {VT_I2, 0, 0, u"SMALLINT"},
        {VT_UI1, 0, 0, u"SMALLINT"},
        {VT_I4, 0, 0, u"INTEGER"},
        {VT_UI2, 0, 0, u"INTEGER"},
        {VT_INT, 0, 0, u"INTEGER"},
        {VT_UI4, 0, 0, u"BIGINT"},
        {VT_I8, 0, 0, u"BIGINT"},
        {VT_UI8, 0, 0, u"BIGINT"},
        {VT_UINT, 0, 0, u"BIGINT"},
        {VT_R4, 0, 0, u"FLOAT"},
        {VT_R8, 0, 0, u"DOUBLE"},
        // Currency ignores what the descriptor says about precision.
        {VT_CY, 0, 0x0C02, u"DECIMAL(19, 4)"},
        {VT_DATE, 0, 2, u"DATE"},
        {VT_DATE, 0, 3, u"TIME"},
        {VT_DATE, 0, 1, u"TIMESTAMP"},
        {VT_DATE, 0, 0, u"TIMESTAMP"},
        {VT_BSTR, 1, 0, u"VARGRAPHIC(1) "},
        {VT_BSTR, 255, 0, u"VARGRAPHIC(255) "},
        {VT_BSTR, 32672, 0, u"VARGRAPHIC(32672) "},
        {VT_BSTR, 32673, 0, u"CLOB"},
        {VT_BSTR, 0, 0, u"CLOB"},
        {VT_LPWSTR, 40, 0, u"VARGRAPHIC(40) "},
        {VT_BOOL, 0, 0, u"CHAR(1)"},
        {VT_I1, 0, 0, u"CHAR(1)"},
        // A decimal without precision (an Access calculated column) cannot be DECIMAL(0,0).
        {VT_DECIMAL, 0, 0, u"DECFLOAT(34)"},
        {VT_DECIMAL, 0, (28 << 8) | 6, u"DECIMAL(28,6)"},
        {VT_DECIMAL, 0, (31 << 8) | 2, u"DECIMAL(31,2)"},
        {VT_DECIMAL, 0, (38 << 8) | 2, u"DECFLOAT(34)"},
        {VT_BLOB, 1, 0, u"VARCHAR(1) FOR BIT DATA"},
        {VT_BLOB, 32672, 0, u"VARCHAR(32672) FOR BIT DATA"},
        {VT_BLOB, 32673, 0, u"BLOB"},
        {VT_BLOB, 0, 0, u"BLOB"},
    };
    for (const type_case& c : cases) {
        const t_ftd field(c.size, u"C", c.vartype, false, false, ole_variant(), c.type_detail);
        EXPECT_EQ(tk_utf16_to_utf8(db2_column_type(field)), tk_utf16_to_utf8(c.expected))
            << "vartype " << c.vartype << " size " << c.size << " detail " << c.type_detail;
    }
}

TEST(db2_column_type, an_unknown_value_type_is_an_internal_error) {
    for (const VARTYPE vartype : {VT_EMPTY, VT_NULL, VT_UI1_ARRAY, VT_VARIANT, VT_BLOB_OBJECT}) {
        const t_ftd field(10, u"C", vartype, false, false);
        try {
            db2_column_type(field);
            ADD_FAILURE() << "vartype " << vartype << " gave a type";
        } catch (const tk_mail_assertion& e) {
            EXPECT_EQ(e.level(), tk_exception::level_internal);
        }
    }
}

TEST(db2_get_vartype, reads_each_sql_type_into_its_value_type) {
    const std::pair<SQLSMALLINT, VARTYPE> cases[] = {
        {SQL_BIGINT, VT_I8},
        {SQL_TINYINT, VT_I1},
        {SQL_BIT, VT_BOOL},
        {SQL_NUMERIC, VT_DECIMAL},
        {SQL_DECIMAL, VT_DECIMAL},
        {SQL_DECFLOAT, VT_DECIMAL},
        {SQL_INTEGER, VT_I4},
        {SQL_SMALLINT, VT_I2},
        {SQL_FLOAT, VT_R8},
        {SQL_REAL, VT_R8},
        {SQL_DOUBLE, VT_R8},
        {SQL_TYPE_DATE, VT_DATE},
        {SQL_TYPE_TIME, VT_DATE},
        {SQL_TYPE_TIMESTAMP, VT_DATE},
        {SQL_BINARY, VT_UI1_ARRAY},
        {SQL_VARBINARY, VT_UI1_ARRAY},
        {SQL_BLOB, VT_BLOB},
        {SQL_CHAR, VT_BSTR},
        {SQL_VARCHAR, VT_BSTR},
        {SQL_WVARCHAR, VT_BSTR},
        {SQL_GRAPHIC, VT_BSTR},
        {SQL_VARGRAPHIC, VT_BSTR},
        {SQL_CLOB, VT_BSTR},
        {SQL_DBCLOB, VT_BSTR},
        {SQL_XML, VT_BSTR},
        {SQL_LONGVARCHAR, VT_BSTR},
        {0, VT_BSTR},
    };
    for (const auto& [sql_type, vartype] : cases) {
        EXPECT_EQ(get_vartype(sql_type), vartype) << "SQL type " << sql_type;
    }
}

TEST(db2_large_objects, the_32672_limit_decides_for_text_and_binary) {
    EXPECT_FALSE(db2_is_large_object(VT_BSTR, 32672));
    EXPECT_TRUE(db2_is_large_object(VT_BSTR, 32673));
    EXPECT_TRUE(db2_is_large_object(VT_BSTR, 0));
    EXPECT_TRUE(db2_is_large_object(VT_UI1_ARRAY, 0));
    EXPECT_FALSE(db2_is_large_object(VT_I4, 0));
    // An index cannot hold a long OLE object either.
    EXPECT_TRUE(db2_cannot_be_indexed(VT_BLOB_OBJECT, 0));
    EXPECT_FALSE(db2_is_large_object(VT_BLOB_OBJECT, 0));
    // Only text and BLOB columns lose their default as large objects.
    EXPECT_TRUE(db2_takes_no_default(VT_BLOB, 0));
    EXPECT_FALSE(db2_takes_no_default(VT_UI1_ARRAY, 0));
}

}  // namespace
