// DB2 SQL in, a statement's AST out.
#pragma once

#include <string_view>
#include <vector>

#include "engine/sql/db2lite_ast.h"
#include "engine/sql/db2lite_lexer.h"

// Recognises the statements db2lite runs and checks their DB2 syntax; a statement DB2
// would refuse raises SQL0104N with the unexpected token, the text before it and what
// was expected there. Clauses DB2 accepts but db2lite does not implement raise SQL0270N.
db2lite_ast db2lite_parse(std::string_view sql, const std::vector<db2lite_token>& tokens);
