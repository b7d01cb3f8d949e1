#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/execution/db2lite_statement.h"
#include "engine/sql/db2lite_ast.h"
#include "engine/sql/db2lite_lexer.h"

class db2lite_session;

// A statement's text and tokens, shared by the parts of a prepared statement that rewrite
// its expressions.
struct db2lite_parsed {
    std::string sql;
    std::vector<db2lite_token> tokens;
    // Parameter markers before each token: the statement-wide number of a marker token.
    std::vector<int> marker_index;
    int marker_count = 0;
};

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
