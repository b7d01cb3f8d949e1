// The Jet SQL parser (user-written queries read from the database). Input: UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dao/sql/common/jet_sql_error.h"
#include "dao/sql/parse/jet_sql_parser.h"
#include "tk/text/tk_utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text =
        tk_utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        (void)jet_sql_parse(text);
    } catch (const tk_exception&) {
    }
    return 0;
}
