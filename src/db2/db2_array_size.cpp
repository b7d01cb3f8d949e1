#include "db2/db2_array_size.h"

#include <odbcinst.h>

#include "db2/rows/db2_cache.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

std::optional<std::uint32_t> db2_parse_array_size(std::u16string_view text) {
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    std::uint32_t rows = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        rows = rows * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    if (rows == 0 || rows > db2_max_array_size) {
        return std::nullopt;
    }
    return rows;
}

std::uint32_t db2_data_source_array_size(const std::u16string& data_source) {
    constexpr auto fallback = static_cast<std::uint32_t>(db2_cache::rows_per_batch);
    if (data_source.empty()) {
        return fallback;
    }
    char value[32] = {};
    const std::string name = tk_utf16_to_utf8(data_source);
    const int length =
        SQLGetPrivateProfileString(name.c_str(), "ArraySize", "", value, sizeof value, "odbc.ini");
    if (length <= 0) {
        return fallback;
    }
    const std::string text(value, static_cast<std::size_t>(length));
    const std::optional<std::uint32_t> rows =
        db2_parse_array_size(std::u16string(text.begin(), text.end()));
    if (!rows) {
        TK_TRACE(3, "The data source's ArraySize=%s is not a number from 1 to %d: arrays of %d",
                 text.c_str(), static_cast<int>(db2_max_array_size), static_cast<int>(fallback));
        return fallback;
    }
    return *rows;
}
