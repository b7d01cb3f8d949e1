// A database file written before SYSCAT.INDEXES had its NULLKEYS column still opens: the
// first connection brings its catalog up to date and every table, index and row stays.
#include <sqlite3.h>

#include "db2lite_test_session.h"

namespace {

using namespace db2lite_client;

void exec_on_file(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The catalog as the previous format made it: indexes without their null-key rule.
constexpr const char* previous_format = R"sql(
BEGIN;
DROP VIEW "SYSCAT.INDEXES";
ALTER TABLE db2lite_indexes DROP COLUMN nullkeys;
CREATE VIEW "SYSCAT.INDEXES" AS SELECT indschema AS "INDSCHEMA", indname AS "INDNAME",
    owner AS "OWNER", ownertype AS "OWNERTYPE", tabschema AS "TABSCHEMA",
    tabname AS "TABNAME", colnames AS "COLNAMES", uniquerule AS "UNIQUERULE",
    made_unique AS "MADE_UNIQUE", colcount AS "COLCOUNT", unique_colcount AS "UNIQUE_COLCOUNT",
    iid AS "IID", indextype AS "INDEXTYPE", system_required AS "SYSTEM_REQUIRED",
    create_time AS "CREATE_TIME", remarks AS "REMARKS" FROM db2lite_indexes;
DELETE FROM db2lite_columns WHERE tabschema = 'SYSCAT' AND tabname = 'INDEXES'
    AND colname = 'NULLKEYS';
UPDATE db2lite_tables SET colcount = 16 WHERE tabschema = 'SYSCAT' AND tabname = 'INDEXES';
UPDATE db2lite_meta SET value = 2 WHERE key = 'format';
PRAGMA user_version = 2;
COMMIT;
)sql";

TEST(db2lite_upgrade, a_database_of_the_previous_format_opens_with_null_key_rules) {
    db2lite_fixture db;
    db.use_environment();
    environment env;
    {
        connection dbc(env);
        ASSERT_EQ(dbc.connect(db.dsn(), db.user(), db.password()), SQL_SUCCESS)
            << describe(dbc.diag());
        run_script(dbc, {
                            {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, B INTEGER)", 0, ""},
                            {"CREATE UNIQUE INDEX UB ON T (B)", 0, ""},
                            {"INSERT INTO T VALUES (1, NULL), (2, 5)", 0, ""},
                        });
    }
    exec_on_file(db.database_file(), previous_format);

    connection dbc(env);
    ASSERT_EQ(dbc.connect(db.dsn(), db.user(), db.password()), SQL_SUCCESS) << describe(dbc.diag());
    run_script(dbc, {
                        {"INSERT INTO T VALUES (3, NULL)", -803, "23505"},
                        {"CREATE TABLE U (ID INTEGER NOT NULL, C INTEGER)", 0, ""},
                        {"CREATE UNIQUE INDEX UC ON U (C) EXCLUDE NULL KEYS", 0, ""},
                        {"INSERT INTO U VALUES (1, NULL), (2, NULL)", 0, ""},
                    });
    check_answers(dbc, {
                           {"SELECT ID, B FROM T ORDER BY ID", {{"1", std::nullopt}, {"2", "5"}}},
                           {"SELECT TABNAME, UNIQUERULE, NULLKEYS FROM SYSCAT.INDEXES WHERE "
                            "TABSCHEMA = 'MERVANE' ORDER BY TABNAME, IID",
                            {{"T", "P", "Y"}, {"T", "U", "Y"}, {"U", "U", "N"}}},
                           {"SELECT COLNO, COLNAME FROM SYSCAT.COLUMNS WHERE TABSCHEMA = 'SYSCAT' "
                            "AND TABNAME = 'INDEXES' AND COLNO >= 15 ORDER BY COLNO",
                            {{"15", "REMARKS"}, {"16", "NULLKEYS"}}},
                       });
}

TEST(db2lite_upgrade, a_catalog_of_an_unknown_format_is_still_refused) {
    db2lite_fixture db;
    db.use_environment();
    exec_on_file(db.database_file(), "UPDATE db2lite_meta SET value = 1 WHERE key = 'format'");
    environment env;
    connection dbc(env);
    EXPECT_EQ(dbc.connect(db.dsn(), db.user(), db.password()), SQL_ERROR);
    const auto records = dbc.diag();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].native, -1032) << records[0].message;
}

}  // namespace
