// db2lite's SQL lexer and parser (statements from any ODBC client).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/errors/db2lite_error.h"
#include "engine/sql/db2lite_parsed.h"
#include "engine/sql/db2lite_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto parsed =
            db2lite_read_statement(std::string_view(reinterpret_cast<const char*>(data), size));
        (void)db2lite_parse(parsed->sql, parsed->tokens);
    } catch (const db2lite_error&) {
    }
    return 0;
}
