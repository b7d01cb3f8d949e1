// Reading a statement's text into tokens with its markers numbered.
#include "engine/sql/db2lite_parsed.h"

std::shared_ptr<db2lite_parsed> db2lite_read_statement(std::string_view sql) {
    auto parsed = std::make_shared<db2lite_parsed>();
    parsed->sql = std::string(sql);
    parsed->tokens = db2lite_tokenize(parsed->sql);
    parsed->marker_index.resize(parsed->tokens.size(), -1);
    for (std::size_t i = 0; i < parsed->tokens.size(); ++i) {
        if (parsed->tokens[i].kind == db2lite_token_kind::parameter) {
            parsed->marker_index[i] = parsed->marker_count++;
        }
    }
    return parsed;
}
