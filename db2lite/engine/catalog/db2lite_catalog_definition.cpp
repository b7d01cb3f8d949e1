// The catalog tables' DDL and the SYSCAT views over them, as data.
#include "engine/catalog/db2lite_catalog_definition.h"

namespace db2lite_catalog_definition {

const char* const tables_ddl = R"sql(
CREATE TABLE db2lite_meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;
CREATE TABLE db2lite_users(
    name TEXT PRIMARY KEY, salt BLOB NOT NULL, hash BLOB NOT NULL,
    iterations INTEGER NOT NULL, create_time TEXT) WITHOUT ROWID;
CREATE TABLE db2lite_schemata(
    schemaname VARCHAR(128) PRIMARY KEY, owner VARCHAR(128), ownertype CHAR(1),
    definer VARCHAR(128), definertype CHAR(1), create_time TIMESTAMP, remarks VARCHAR(254));
CREATE TABLE db2lite_tables(
    tabschema VARCHAR(128) NOT NULL, tabname VARCHAR(128) NOT NULL, owner VARCHAR(128),
    ownertype CHAR(1), type CHAR(1), status CHAR(1), create_time TIMESTAMP, tableid SMALLINT,
    tbspaceid SMALLINT, colcount SMALLINT, card BIGINT, keycolumns SMALLINT, remarks VARCHAR(254),
    storage TEXT NOT NULL UNIQUE,
    PRIMARY KEY(tabschema, tabname));
CREATE TABLE db2lite_columns(
    tabschema VARCHAR(128) NOT NULL, tabname VARCHAR(128) NOT NULL, colname VARCHAR(128) NOT NULL,
    colno SMALLINT NOT NULL, typeschema VARCHAR(128), typename VARCHAR(128), length INTEGER,
    scale SMALLINT, "default" VARCHAR(254), nulls CHAR(1), codepage SMALLINT, identity CHAR(1),
    generated CHAR(1), keyseq SMALLINT, remarks VARCHAR(254),
    default_kind INTEGER NOT NULL DEFAULT 0, default_value,
    ident_start INTEGER, ident_increment INTEGER, ident_min INTEGER, ident_max INTEGER,
    ident_cycle INTEGER, ident_next INTEGER,
    PRIMARY KEY(tabschema, tabname, colno));
CREATE TABLE db2lite_indexes(
    indschema VARCHAR(128) NOT NULL, indname VARCHAR(128) NOT NULL, owner VARCHAR(128),
    ownertype CHAR(1), tabschema VARCHAR(128) NOT NULL, tabname VARCHAR(128) NOT NULL,
    colnames VARCHAR(640), uniquerule CHAR(1), made_unique CHAR(1), colcount SMALLINT,
    unique_colcount SMALLINT, iid SMALLINT, indextype VARCHAR(4), system_required SMALLINT,
    create_time TIMESTAMP, remarks VARCHAR(254),
    storage TEXT NOT NULL UNIQUE, constraint_name TEXT, colnos TEXT NOT NULL,
    built INTEGER NOT NULL DEFAULT 1, nullkeys CHAR(1) NOT NULL DEFAULT 'Y',
    PRIMARY KEY(indschema, indname));
CREATE INDEX db2lite_indexes_by_table ON db2lite_indexes(tabschema, tabname);
CREATE TABLE db2lite_dummy(ibmreqd CHAR(1));
INSERT INTO db2lite_dummy VALUES ('Y');
)sql";

const std::vector<view>& views() {
    static const std::vector<view> all = {
        {"SYSCAT",
         "SCHEMATA",
         "db2lite_schemata",
         {{"SCHEMANAME", "VARCHAR(128)", "schemaname"},
          {"OWNER", "VARCHAR(128)", "owner"},
          {"OWNERTYPE", "CHAR(1)", "ownertype"},
          {"DEFINER", "VARCHAR(128)", "definer"},
          {"DEFINERTYPE", "CHAR(1)", "definertype"},
          {"CREATE_TIME", "TIMESTAMP", "create_time"},
          {"REMARKS", "VARCHAR(254)", "remarks"}}},
        {"SYSCAT",
         "TABLES",
         "db2lite_tables",
         {{"TABSCHEMA", "VARCHAR(128)", "tabschema"},
          {"TABNAME", "VARCHAR(128)", "tabname"},
          {"OWNER", "VARCHAR(128)", "owner"},
          {"OWNERTYPE", "CHAR(1)", "ownertype"},
          {"TYPE", "CHAR(1)", "type"},
          {"STATUS", "CHAR(1)", "status"},
          {"CREATE_TIME", "TIMESTAMP", "create_time"},
          {"TABLEID", "SMALLINT", "tableid"},
          {"TBSPACEID", "SMALLINT", "tbspaceid"},
          {"COLCOUNT", "SMALLINT", "colcount"},
          {"CARD", "BIGINT", "card"},
          {"KEYCOLUMNS", "SMALLINT", "keycolumns"},
          {"REMARKS", "VARCHAR(254)", "remarks"}}},
        {"SYSCAT",
         "COLUMNS",
         "db2lite_columns",
         {{"TABSCHEMA", "VARCHAR(128)", "tabschema"},
          {"TABNAME", "VARCHAR(128)", "tabname"},
          {"COLNAME", "VARCHAR(128)", "colname"},
          {"COLNO", "SMALLINT", "colno"},
          {"TYPESCHEMA", "VARCHAR(128)", "typeschema"},
          {"TYPENAME", "VARCHAR(128)", "typename"},
          {"LENGTH", "INTEGER", "length"},
          {"SCALE", "SMALLINT", "scale"},
          {"DEFAULT", "VARCHAR(254)", "\"default\""},
          {"NULLS", "CHAR(1)", "nulls"},
          {"CODEPAGE", "SMALLINT", "codepage"},
          {"IDENTITY", "CHAR(1)", "identity"},
          {"GENERATED", "CHAR(1)", "generated"},
          {"KEYSEQ", "SMALLINT", "keyseq"},
          {"REMARKS", "VARCHAR(254)", "remarks"}}},
        {"SYSCAT",
         "INDEXES",
         "db2lite_indexes",
         {{"INDSCHEMA", "VARCHAR(128)", "indschema"},
          {"INDNAME", "VARCHAR(128)", "indname"},
          {"OWNER", "VARCHAR(128)", "owner"},
          {"OWNERTYPE", "CHAR(1)", "ownertype"},
          {"TABSCHEMA", "VARCHAR(128)", "tabschema"},
          {"TABNAME", "VARCHAR(128)", "tabname"},
          {"COLNAMES", "VARCHAR(640)", "colnames"},
          {"UNIQUERULE", "CHAR(1)", "uniquerule"},
          {"MADE_UNIQUE", "CHAR(1)", "made_unique"},
          {"COLCOUNT", "SMALLINT", "colcount"},
          {"UNIQUE_COLCOUNT", "SMALLINT", "unique_colcount"},
          {"IID", "SMALLINT", "iid"},
          {"INDEXTYPE", "VARCHAR(4)", "indextype"},
          {"SYSTEM_REQUIRED", "SMALLINT", "system_required"},
          {"CREATE_TIME", "TIMESTAMP", "create_time"},
          {"REMARKS", "VARCHAR(254)", "remarks"},
          {"NULLKEYS", "CHAR(1)", "nullkeys"}}},
        {"SYSIBM", "SYSDUMMY1", "db2lite_dummy", {{"IBMREQD", "CHAR(1)", "ibmreqd"}}},
    };
    return all;
}

}  // namespace db2lite_catalog_definition
