#pragma once

#include <string>
#include <string_view>

// Every name the DB2 side writes into SQL is delimited: between double quotes, with each
// double quote inside it doubled, so that no name can end the identifier early and change
// what the statement does.
void db2_append_quoted(std::u16string& sql, std::u16string_view name);
std::u16string db2_quoted(std::u16string_view name);
// "schema"."table"
std::u16string db2_qualified(std::u16string_view schema, std::u16string_view table);
// 'text' with each apostrophe doubled: a string constant no text can end early.
std::u16string db2_string_constant(std::u16string_view text);
