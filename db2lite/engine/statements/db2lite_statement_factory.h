// Where the connection gets a prepared statement for each kind of statement.
#pragma once

#include <memory>

#include "engine/execution/db2lite_statement.h"
#include "engine/sql/db2lite_ast.h"
#include "engine/sql/db2lite_parsed.h"

class db2lite_session;

std::unique_ptr<db2lite_statement> db2lite_make_query(db2lite_session& session,
                                                      std::shared_ptr<const db2lite_parsed> parsed,
                                                      const db2lite_query& query);
std::unique_ptr<db2lite_statement> db2lite_make_insert(db2lite_session& session,
                                                       std::shared_ptr<const db2lite_parsed> parsed,
                                                       db2lite_insert insert);
std::unique_ptr<db2lite_statement> db2lite_make_update(db2lite_session& session,
                                                       std::shared_ptr<const db2lite_parsed> parsed,
                                                       db2lite_update update);
std::unique_ptr<db2lite_statement> db2lite_make_delete(db2lite_session& session,
                                                       std::shared_ptr<const db2lite_parsed> parsed,
                                                       db2lite_delete del);
// Schema, table, index and identity statements, SET SCHEMA, COMMIT and ROLLBACK.
std::unique_ptr<db2lite_statement> db2lite_make_ddl(db2lite_session& session,
                                                    std::shared_ptr<const db2lite_parsed> parsed,
                                                    db2lite_ast ast);
