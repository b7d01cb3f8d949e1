// The DDL statements' shared rules, used by the db2lite_ddl_*.cpp files.
#pragma once

#include <string>
#include <vector>

#include "engine/catalog/db2lite_catalog_types.h"
#include "engine/errors/db2lite_error.h"
#include "engine/sql/db2lite_ast.h"
#include "engine/statements/db2lite_statement_factory.h"

class db2lite_session;

// The DDL statements, run inside the caller's statement scope: each changes the SQLite
// schema and the catalog together, and checks what DB2 checks first.
struct db2lite_ddl_context {
    db2lite_session& session;
    const db2lite_parsed& parsed;
    std::vector<db2lite_error>& warnings;
};

namespace db2lite_ddl {

void create_table(db2lite_ddl_context& ctx, const db2lite_create_table& create);
void create_index(db2lite_ddl_context& ctx, const db2lite_create_index& create);
void create_schema(db2lite_ddl_context& ctx, const db2lite_create_schema& create);
void alter_table(db2lite_ddl_context& ctx, const db2lite_alter_table& alter);
void drop(db2lite_ddl_context& ctx, const db2lite_drop& drop);
void comment(db2lite_ddl_context& ctx, const db2lite_comment& comment);
void grant(db2lite_ddl_context& ctx, const db2lite_grant& grant);

// A user table for a DDL operation: SQL0204N when missing, SQL0607N for the catalog,
// SQL0156N for something that is not a table.
db2lite_table_def user_table(db2lite_ddl_context& ctx, const db2lite_object_name& name,
                             std::string_view operation);
// Makes the schema when it does not exist yet (DB2 creates schemas implicitly).
void ensure_schema(db2lite_ddl_context& ctx, const std::string& schema);
// SQL0553N for a new object in a schema whose name starts with SYS.
void check_user_schema(const std::string& schema);
// The column a key or an index names, not yet among `index`'s: SQL0205N when the table has
// none of that name, SQL0612N when the key names it twice, SQL0350N for a large object.
const db2lite_column_def& key_column(const db2lite_table_def& table, const db2lite_index_def& index,
                                     const std::string& name);
// A PRIMARY KEY or UNIQUE constraint with its index.
void add_key(db2lite_ddl_context& ctx, db2lite_table_def& table, const db2lite_key_clause& key);
// The attributes of an identity column from its options, as DB2 fills the omitted ones.
db2lite_identity identity_from_options(const db2lite_table_def& table,
                                       const db2lite_column_def& column, db2lite_identity_kind kind,
                                       const db2lite_identity_options& options);
void drop_storage_object(db2lite_ddl_context& ctx, const char* kind, const std::string& storage);

}  // namespace db2lite_ddl
