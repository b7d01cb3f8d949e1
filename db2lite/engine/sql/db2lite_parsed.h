// A statement as the lexer leaves it: its text and tokens, with the parameter markers
// numbered. The parser reads it into an AST whose expressions stay token ranges, and the
// parts of a prepared statement that rewrite those expressions share it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/db2lite_lexer.h"

struct db2lite_parsed {
    std::string sql;
    std::vector<db2lite_token> tokens;
    // Parameter markers before each token: the statement-wide number of a marker token.
    std::vector<int> marker_index;
    int marker_count = 0;
};

// Tokenizes `sql` and numbers its markers; raises DB2's lexical errors.
std::shared_ptr<db2lite_parsed> db2lite_read_statement(std::string_view sql);
