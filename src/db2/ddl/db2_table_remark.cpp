#include "db2/ddl/db2_table_remark.h"

#include <string_view>

namespace {

constexpr std::u16string_view unfinished_opening = u"Unfinished copy ";
constexpr std::u16string_view copier_opening = u"(application ";
constexpr std::u16string_view copier_closing = u") ";
constexpr std::u16string_view finished_opening = u"Copy ";
constexpr std::u16string_view of_access = u"of Access ";
constexpr std::u16string_view table_kind = u"table: ";
constexpr std::u16string_view query_kind = u"query: ";

bool starts_with(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::u16string db2_table_remark(const udb_table_origin& origin) {
    std::u16string remark(origin.finished ? finished_opening : unfinished_opening);
    if (!origin.finished && !origin.copier.empty()) {
        remark += copier_opening;
        remark += origin.copier;
        remark += copier_closing;
    }
    remark += of_access;
    remark += origin.query ? query_kind : table_kind;
    remark += origin.source;
    return remark;
}

std::optional<udb_table_origin> db2_parse_table_remark(const std::u16string& remark) {
    std::u16string_view rest = remark;
    udb_table_origin origin;
    if (starts_with(rest, unfinished_opening)) {
        origin.finished = false;
        rest.remove_prefix(unfinished_opening.size());
        if (starts_with(rest, copier_opening)) {
            rest.remove_prefix(copier_opening.size());
            const std::size_t end = rest.find(copier_closing);
            if (end == std::u16string_view::npos || end == 0) {
                return std::nullopt;
            }
            origin.copier = std::u16string(rest.substr(0, end));
            rest.remove_prefix(end + copier_closing.size());
        }
    } else if (starts_with(rest, finished_opening)) {
        rest.remove_prefix(finished_opening.size());
    } else {
        return std::nullopt;
    }
    if (!starts_with(rest, of_access)) {
        return std::nullopt;
    }
    rest.remove_prefix(of_access.size());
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
