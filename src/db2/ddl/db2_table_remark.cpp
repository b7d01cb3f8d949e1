#include "db2/ddl/db2_table_remark.h"

#include <string_view>

namespace {

constexpr std::u16string_view unfinished_prefix = u"Unfinished copy of Access ";
constexpr std::u16string_view finished_prefix = u"Copy of Access ";
constexpr std::u16string_view table_kind = u"table: ";
constexpr std::u16string_view query_kind = u"query: ";

bool starts_with(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::u16string db2_table_remark(const udb_table_origin& origin) {
    std::u16string remark(origin.finished ? finished_prefix : unfinished_prefix);
    remark += origin.query ? query_kind : table_kind;
    remark += origin.source;
    return remark;
}

std::optional<udb_table_origin> db2_parse_table_remark(const std::u16string& remark) {
    std::u16string_view rest = remark;
    udb_table_origin origin;
    if (starts_with(rest, unfinished_prefix)) {
        origin.finished = false;
        rest.remove_prefix(unfinished_prefix.size());
    } else if (starts_with(rest, finished_prefix)) {
        rest.remove_prefix(finished_prefix.size());
    } else {
        return std::nullopt;
    }
    if (starts_with(rest, query_kind)) {
        origin.query = true;
    } else if (!starts_with(rest, table_kind)) {
        return std::nullopt;
    }
    rest.remove_prefix(table_kind.size());
    if (rest.empty()) {
        return std::nullopt;
    }
    origin.source = std::u16string(rest);
    return origin;
}
