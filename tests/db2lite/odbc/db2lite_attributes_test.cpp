// Statement and connection attributes as an application sets and reads them back, and the
// array layouts they choose: row-wise binding and bind offsets, in both directions.
#include <cstddef>

#include "db2lite_test_session.h"

namespace {

using namespace db2lite_client;

class db2lite_attributes : public db2lite_connected {};

struct number_attribute {
    const char* name;
    SQLINTEGER attribute;
    SQLULEN value;  // unlike its default, and unlike the other attributes' values
};

SQLULEN statement_number(SQLHSTMT stmt, SQLINTEGER attribute) {
    SQLULEN value = 0;
    SQLINTEGER length = 0;
    EXPECT_EQ(SQLGetStmtAttrW(stmt, attribute, &value, sizeof value, &length), SQL_SUCCESS);
    EXPECT_EQ(length, static_cast<SQLINTEGER>(sizeof value));
    return value;
}

TEST_F(db2lite_attributes, statement_attributes_read_back_as_set) {
    const number_attribute numbers[] = {
        {"PARAMSET_SIZE", SQL_ATTR_PARAMSET_SIZE, 7},
        {"PARAM_BIND_TYPE", SQL_ATTR_PARAM_BIND_TYPE, 24},
        {"ROW_ARRAY_SIZE", SQL_ATTR_ROW_ARRAY_SIZE, 9},
        {"ROW_BIND_TYPE", SQL_ATTR_ROW_BIND_TYPE, 32},
        {"MAX_ROWS", SQL_ATTR_MAX_ROWS, 5},
        {"QUERY_TIMEOUT", SQL_ATTR_QUERY_TIMEOUT, 11},
        {"RETRIEVE_DATA", SQL_ATTR_RETRIEVE_DATA, SQL_RD_OFF},
        {"METADATA_ID", SQL_ATTR_METADATA_ID, SQL_TRUE},
        {"NOSCAN", SQL_ATTR_NOSCAN, SQL_NOSCAN_ON},
        {"MAX_LENGTH", SQL_ATTR_MAX_LENGTH, 13},
        {"PARAMOPT_ATOMIC", 1256, 0},
    };
    statement stmt(dbc_);
    for (const auto& a : numbers) {
        SCOPED_TRACE(a.name);
        ASSERT_EQ(stmt.set_attr(a.attribute, a.value), SQL_SUCCESS) << describe(stmt.diag());
    }
    for (const auto& a : numbers) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(statement_number(stmt.handle(), a.attribute), a.value);
    }

    // The arrays and counters the driver fills: each keeps its own address.
    SQLUSMALLINT param_status[1];
    SQLUSMALLINT param_operation[1];
    SQLUSMALLINT row_status[1];
    SQLULEN params_processed = 0;
    SQLULEN param_offset = 0;
    SQLULEN rows_fetched = 0;
    SQLULEN row_offset = 0;
    const struct {
        const char* name;
        SQLINTEGER attribute;
        void* address;
    } pointers[] = {
        {"PARAM_STATUS_PTR", SQL_ATTR_PARAM_STATUS_PTR, param_status},
        {"PARAM_OPERATION_PTR", SQL_ATTR_PARAM_OPERATION_PTR, param_operation},
        {"ROW_STATUS_PTR", SQL_ATTR_ROW_STATUS_PTR, row_status},
        {"PARAMS_PROCESSED_PTR", SQL_ATTR_PARAMS_PROCESSED_PTR, &params_processed},
        {"PARAM_BIND_OFFSET_PTR", SQL_ATTR_PARAM_BIND_OFFSET_PTR, &param_offset},
        {"ROWS_FETCHED_PTR", SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched},
        {"ROW_BIND_OFFSET_PTR", SQL_ATTR_ROW_BIND_OFFSET_PTR, &row_offset},
    };
    for (const auto& p : pointers) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(stmt.set_attr_pointer(p.attribute, p.address), SQL_SUCCESS);
    }
    for (const auto& p : pointers) {
        SCOPED_TRACE(p.name);
        void* value = nullptr;
        EXPECT_EQ(SQLGetStmtAttrW(stmt.handle(), p.attribute, &value, sizeof value, nullptr),
                  SQL_SUCCESS);
        EXPECT_EQ(value, p.address);
    }
}

TEST_F(db2lite_attributes, statement_attributes_the_driver_cannot_take_are_refused_or_changed) {
    const struct {
        const char* name;
        SQLINTEGER attribute;
        SQLULEN value;
        SQLRETURN rc;
        const char* state;
        SQLULEN read_back;
    } cases[] = {
        {"empty parameter array", SQL_ATTR_PARAMSET_SIZE, 0, SQL_ERROR, "HY024", 1},
        {"empty rowset", SQL_ATTR_ROW_ARRAY_SIZE, 0, SQL_ERROR, "HY024", 1},
        {"atomic flag out of range", 1256, 2, SQL_ERROR, "HY024", 1},
        {"scrollable cursor", SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE, SQL_ERROR, "HYC00",
         SQL_NONSCROLLABLE},
        {"keyset cursor", SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN, SQL_SUCCESS_WITH_INFO,
         "01S02", SQL_CURSOR_FORWARD_ONLY},
        {"updatable cursor", SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, SQL_SUCCESS_WITH_INFO, "01S02",
         SQL_CONCUR_READ_ONLY},
        {"bookmarks", SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE, SQL_ERROR, "HYC00", SQL_UB_OFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        statement stmt(dbc_);
        EXPECT_EQ(stmt.set_attr(c.attribute, c.value), c.rc);
        const auto records = stmt.diag();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].state, c.state) << records[0].message;
        EXPECT_EQ(statement_number(stmt.handle(), c.attribute), c.read_back);
    }
    statement stmt(dbc_);
    EXPECT_EQ(stmt.set_attr(4242, 1), SQL_ERROR);
    ASSERT_FALSE(stmt.diag().empty());
    EXPECT_EQ(stmt.diag()[0].state, "HY092");
}

TEST_F(db2lite_attributes, connection_attributes_read_back_as_set) {
    const number_attribute numbers[] = {
        {"TXN_ISOLATION", SQL_ATTR_TXN_ISOLATION, SQL_TXN_SERIALIZABLE},
        {"ACCESS_MODE", SQL_ATTR_ACCESS_MODE, SQL_MODE_READ_ONLY},
        {"CONNECTION_TIMEOUT", SQL_ATTR_CONNECTION_TIMEOUT, 17},
        {"AUTOCOMMIT", SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF},
        {"CONNECTTYPE", 1255, 2},
    };
    for (const auto& a : numbers) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(SQLSetConnectAttrW(dbc_.handle(), a.attribute,
                                     reinterpret_cast<SQLPOINTER>(a.value), SQL_IS_UINTEGER),
                  SQL_SUCCESS)
            << describe(dbc_.diag());
        SQLUINTEGER value = 0;
        SQLINTEGER length = 0;
        EXPECT_EQ(SQLGetConnectAttrW(dbc_.handle(), a.attribute, &value, sizeof value, &length),
                  SQL_SUCCESS);
        EXPECT_EQ(value, a.value);
        EXPECT_EQ(length, static_cast<SQLINTEGER>(sizeof value));
    }
    SQLUINTEGER dead = SQL_CD_TRUE;
    EXPECT_EQ(
        SQLGetConnectAttrW(dbc_.handle(), SQL_ATTR_CONNECTION_DEAD, &dead, sizeof dead, nullptr),
        SQL_SUCCESS);
    EXPECT_EQ(dead, static_cast<SQLUINTEGER>(SQL_CD_FALSE));
    EXPECT_EQ(
        SQLSetConnectAttrW(dbc_.handle(), 1255, reinterpret_cast<SQLPOINTER>(3), SQL_IS_UINTEGER),
        SQL_ERROR);
    EXPECT_EQ(SQLSetConnectAttrW(dbc_.handle(), 4242, nullptr, SQL_IS_UINTEGER), SQL_ERROR);
}

// One row of an application's row-wise array: each value beside its indicator.
struct bound_row {
    SQLINTEGER id;
    SQLLEN id_indicator;
    char16_t name[11];
    SQLLEN name_indicator;
    SQL_TIMESTAMP_STRUCT stamp;
    SQLLEN stamp_indicator;
};

TEST_F(db2lite_attributes, row_wise_arrays_after_a_bind_offset_go_in_and_come_back) {
    run("CREATE TABLE R (ID INTEGER NOT NULL, NAME VARGRAPHIC(10), STAMP TIMESTAMP)");
    // The application's rows start one row into the buffer; the first row is never read or
    // written.
    const SQLULEN offset = sizeof(bound_row);
    bound_row in[4] = {
        {999, 4, u"unused", SQL_NTS, {}, SQL_NULL_DATA},
        {1, 4, u"one", SQL_NTS, {2001, 2, 3, 4, 5, 6, 0}, 16},
        {2, 4, u"", SQL_NULL_DATA, {2002, 12, 31, 23, 59, 58, 123456000}, 16},
        {3, 4, u"three", 6, {}, SQL_NULL_DATA},
    };
    {
        statement stmt(dbc_);
        ASSERT_EQ(stmt.prepare("INSERT INTO R (ID, NAME, STAMP) VALUES (?, ?, ?)"), SQL_SUCCESS)
            << describe(stmt.diag());
        SQLULEN param_offset = offset;
        ASSERT_EQ(stmt.set_attr(SQL_ATTR_PARAM_BIND_TYPE, sizeof(bound_row)), SQL_SUCCESS);
        ASSERT_EQ(stmt.set_attr(SQL_ATTR_PARAMSET_SIZE, 3), SQL_SUCCESS);
        ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_PARAM_BIND_OFFSET_PTR, &param_offset),
                  SQL_SUCCESS);
        const SQLHSTMT h = stmt.handle();
        ASSERT_EQ(SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &in[0].id,
                                   0, &in[0].id_indicator),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, -96, 10, 0, in[0].name,
                                   sizeof in[0].name, &in[0].name_indicator),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLBindParameter(h, 3, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                   26, 6, &in[0].stamp, 0, &in[0].stamp_indicator),
                  SQL_SUCCESS);
        ASSERT_EQ(stmt.execute(), SQL_SUCCESS) << describe(stmt.diag());
    }
    EXPECT_EQ(query("SELECT ID, NAME, STAMP FROM R ORDER BY ID"),
              (std::vector<row>{{"1", "one", "2001-02-03 04:05:06.000000"},
                                {"2", std::nullopt, "2002-12-31 23:59:58.123456"},
                                {"3", "thr", std::nullopt}}));

    bound_row out[4] = {};
    out[0].id = -1;
    statement stmt(dbc_);
    SQLULEN row_offset = offset;
    SQLULEN fetched = 0;
    ASSERT_EQ(stmt.set_attr(SQL_ATTR_ROW_BIND_TYPE, sizeof(bound_row)), SQL_SUCCESS);
    ASSERT_EQ(stmt.set_attr(SQL_ATTR_ROW_ARRAY_SIZE, 3), SQL_SUCCESS);
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_ROW_BIND_OFFSET_PTR, &row_offset), SQL_SUCCESS);
    ASSERT_EQ(stmt.set_attr_pointer(SQL_ATTR_ROWS_FETCHED_PTR, &fetched), SQL_SUCCESS);
    ASSERT_EQ(stmt.exec("SELECT ID, NAME, STAMP FROM R ORDER BY ID"), SQL_SUCCESS)
        << describe(stmt.diag());
    const SQLHSTMT h = stmt.handle();
    ASSERT_EQ(SQLBindCol(h, 1, SQL_C_SLONG, &out[0].id, 0, &out[0].id_indicator), SQL_SUCCESS);
    ASSERT_EQ(
        SQLBindCol(h, 2, SQL_C_WCHAR, out[0].name, sizeof out[0].name, &out[0].name_indicator),
        SQL_SUCCESS);
    ASSERT_EQ(SQLBindCol(h, 3, SQL_C_TYPE_TIMESTAMP, &out[0].stamp, 0, &out[0].stamp_indicator),
              SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(h), SQL_SUCCESS) << describe(stmt.diag());
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(out[0].id, -1);
    EXPECT_EQ(out[1].id, 1);
    EXPECT_EQ(narrow(out[1].name), "one");
    EXPECT_EQ(out[1].stamp.year, 2001);
    EXPECT_EQ(out[1].stamp.second, 6);
    EXPECT_EQ(out[2].id, 2);
    EXPECT_EQ(out[2].name_indicator, SQL_NULL_DATA);
    EXPECT_EQ(out[2].stamp.fraction, 123456000u);
    EXPECT_EQ(out[3].id, 3);
    EXPECT_EQ(narrow(out[3].name), "thr");
    EXPECT_EQ(out[3].name_indicator, 6);
    EXPECT_EQ(out[3].stamp_indicator, SQL_NULL_DATA);
}

}  // namespace
