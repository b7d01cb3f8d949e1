#include "engine/values/db2lite_types.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <charconv>

#include "engine/errors/db2lite_messages.h"

namespace db2lite_types {

namespace {

using k = db2lite_kind;

std::string with_length(std::string_view name, std::int64_t length) {
    std::string out(name);
    out += '(';
    out += std::to_string(length);
    out += ')';
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string sql_text(const db2lite_type& t) {
    const std::string_view name = syscat_typename(t);
    switch (t.kind) {
        case k::decimal:
            return std::string(name) + "(" + std::to_string(t.length) + "," +
                   std::to_string(t.scale) + ")";
        case k::character:
        case k::varchar:
            return with_length(name, t.length) + (t.for_bit_data ? " FOR BIT DATA" : "");
        case k::decfloat:
        case k::binary:
        case k::varbinary:
        case k::graphic:
        case k::vargraphic:
        case k::clob:
        case k::dbclob:
        case k::blob:
            return with_length(name, t.length);
        case k::timestamp:
            return with_length(name, t.scale);
        default:
            return std::string(name);
    }
}

std::string_view syscat_typename(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
            return "SMALLINT";
        case k::integer:
            return "INTEGER";
        case k::bigint:
            return "BIGINT";
        case k::real:
            return "REAL";
        case k::double_precision:
            return "DOUBLE";
        case k::decimal:
            return "DECIMAL";
        case k::decfloat:
            return "DECFLOAT";
        case k::character:
            return "CHARACTER";
        case k::varchar:
            return "VARCHAR";
        case k::binary:
            return "BINARY";
        case k::varbinary:
            return "VARBINARY";
        case k::graphic:
            return "GRAPHIC";
        case k::vargraphic:
            return "VARGRAPHIC";
        case k::clob:
            return "CLOB";
        case k::dbclob:
            return "DBCLOB";
        case k::blob:
            return "BLOB";
        case k::date:
            return "DATE";
        case k::time:
            return "TIME";
        case k::timestamp:
            return "TIMESTAMP";
        case k::xml:
            return "XML";
        case k::boolean:
            return "BOOLEAN";
    }
    return "";
}

std::int64_t syscat_length(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
            return 2;
        case k::integer:
        case k::real:
        case k::date:
            return 4;
        case k::bigint:
        case k::double_precision:
            return 8;
        case k::decfloat:
            return t.length == 16 ? 8 : 16;
        case k::time:
            return 3;
        case k::timestamp:
            return 10;
        case k::boolean:
            return 1;
        case k::xml:
            return 0;
        default:
            return t.length;
    }
}

std::int32_t syscat_scale(const db2lite_type& t) {
    if (t.kind == k::decimal || t.kind == k::timestamp) {
        return t.scale;
    }
    return 0;
}

std::int32_t syscat_codepage(const db2lite_type& t) {
    switch (t.kind) {
        case k::character:
        case k::varchar:
            return t.for_bit_data ? 0 : 1208;
        case k::clob:
        case k::xml:
            return 1208;
        case k::graphic:
        case k::vargraphic:
        case k::dbclob:
            return 1200;
        default:
            return 0;
    }
}

std::optional<db2lite_type> from_syscat(std::string_view name, std::int64_t length,
                                        std::int32_t scale, std::int32_t codepage) {
    struct entry {
        std::string_view name;
        db2lite_kind kind;
    };
    static constexpr entry entries[] = {
        {"SMALLINT", k::smallint},
        {"INTEGER", k::integer},
        {"BIGINT", k::bigint},
        {"REAL", k::real},
        {"DOUBLE", k::double_precision},
        {"DECIMAL", k::decimal},
        {"DECFLOAT", k::decfloat},
        {"CHARACTER", k::character},
        {"VARCHAR", k::varchar},
        {"BINARY", k::binary},
        {"VARBINARY", k::varbinary},
        {"GRAPHIC", k::graphic},
        {"VARGRAPHIC", k::vargraphic},
        {"CLOB", k::clob},
        {"DBCLOB", k::dbclob},
        {"BLOB", k::blob},
        {"DATE", k::date},
        {"TIME", k::time},
        {"TIMESTAMP", k::timestamp},
        {"XML", k::xml},
        {"BOOLEAN", k::boolean},
    };
    for (const auto& e : entries) {
        if (e.name == name) {
            db2lite_type t;
            t.kind = e.kind;
            switch (e.kind) {
                case k::decimal:
                    t.length = length;
                    t.scale = scale;
                    break;
                case k::decfloat:
                    t.length = length == 8 ? 16 : 34;
                    break;
                case k::timestamp:
                    t.scale = scale;
                    break;
                case k::character:
                case k::varchar:
                    t.length = length;
                    t.for_bit_data = codepage == 0;
                    break;
                case k::binary:
                case k::varbinary:
                case k::graphic:
                case k::vargraphic:
                case k::clob:
                case k::dbclob:
                case k::blob:
                    t.length = length;
                    break;
                default:
                    break;
            }
            return t;
        }
    }
    return std::nullopt;
}

std::optional<db2lite_type> from_declaration(std::string_view declared) {
    std::string_view name = declared;
    std::int64_t length = 0;
    const auto open = declared.find('(');
    if (open != std::string_view::npos) {
        name = declared.substr(0, open);
        const auto close = declared.find(')', open);
        const std::string_view digits = declared.substr(open + 1, close - open - 1);
        std::from_chars(digits.data(), digits.data() + digits.size(), length);
    }
    db2lite_type t;
    if (equals_ignoring_case(name, "VARCHAR")) {
        t.kind = k::varchar;
        t.length = length;
    } else if (equals_ignoring_case(name, "CHAR")) {
        t.kind = k::character;
        t.length = length == 0 ? 1 : length;
    } else if (equals_ignoring_case(name, "SMALLINT")) {
        t.kind = k::smallint;
    } else if (equals_ignoring_case(name, "INTEGER")) {
        t.kind = k::integer;
    } else if (equals_ignoring_case(name, "BIGINT")) {
        t.kind = k::bigint;
    } else if (equals_ignoring_case(name, "DOUBLE")) {
        t.kind = k::double_precision;
    } else if (equals_ignoring_case(name, "TIMESTAMP")) {
        t.kind = k::timestamp;
        t.scale = 6;
    } else if (equals_ignoring_case(name, "CLOB")) {
        t.kind = k::clob;
        t.length = length == 0 ? default_lob_length : length;
    } else {
        return std::nullopt;
    }
    return t;
}

std::int16_t odbc_type(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
            return SQL_SMALLINT;
        case k::integer:
            return SQL_INTEGER;
        case k::bigint:
            return SQL_BIGINT;
        case k::real:
            return SQL_REAL;
        case k::double_precision:
            return SQL_DOUBLE;
        case k::decimal:
            return SQL_DECIMAL;
        case k::decfloat:
            return sql_decfloat;
        case k::character:
            return t.for_bit_data ? SQL_BINARY : SQL_CHAR;
        case k::varchar:
            return t.for_bit_data ? SQL_VARBINARY : SQL_VARCHAR;
        case k::binary:
            return SQL_BINARY;
        case k::varbinary:
            return SQL_VARBINARY;
        case k::graphic:
            return sql_graphic;
        case k::vargraphic:
            return sql_vargraphic;
        case k::clob:
            return sql_clob;
        case k::dbclob:
            return sql_dbclob;
        case k::blob:
            return sql_blob;
        case k::date:
            return SQL_TYPE_DATE;
        case k::time:
            return SQL_TYPE_TIME;
        case k::timestamp:
            return SQL_TYPE_TIMESTAMP;
        case k::xml:
            return sql_xml;
        case k::boolean:
            return sql_boolean;
    }
    return SQL_VARCHAR;
}

std::string_view odbc_type_name(const db2lite_type& t) {
    switch (t.kind) {
        case k::character:
            return t.for_bit_data ? "CHAR () FOR BIT DATA" : "CHAR";
        case k::varchar:
            return t.for_bit_data ? "VARCHAR () FOR BIT DATA" : "VARCHAR";
        default:
            return syscat_typename(t);
    }
}

std::int64_t column_size(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
            return 5;
        case k::integer:
            return 10;
        case k::bigint:
            return 19;
        case k::real:
            return 24;
        case k::double_precision:
            return 53;
        case k::decimal:
        case k::decfloat:
            return t.length;
        case k::date:
            return 10;
        case k::time:
            return 8;
        case k::timestamp:
            return t.scale == 0 ? 19 : 20 + t.scale;
        case k::xml:
            return max_lob_length;
        case k::boolean:
            return 1;
        default:
            return t.length;
    }
}

std::int64_t buffer_length(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
            return 2;
        case k::integer:
        case k::real:
            return 4;
        case k::bigint:
        case k::double_precision:
            return 8;
        case k::decimal:
            return t.length + 2;
        case k::decfloat:
            return t.length == 16 ? 8 : 16;
        case k::date:
        case k::time:
            return 6;
        case k::timestamp:
            return 16;
        case k::boolean:
            return 1;
        case k::xml:
            return max_lob_length;
        case k::graphic:
        case k::vargraphic:
        case k::dbclob: {
            const std::int64_t bytes = t.length * 2;
            return bytes > max_lob_length ? max_lob_length : bytes;
        }
        default:
            return t.length;
    }
}

std::int64_t display_size(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
            return 6;
        case k::integer:
            return 11;
        case k::bigint:
            return 20;
        case k::real:
            return 13;
        case k::double_precision:
            return 22;
        case k::decimal:
            return t.length + 2;
        case k::decfloat:
            return t.length == 16 ? 23 : 42;
        case k::character:
        case k::varchar:
        case k::binary:
        case k::varbinary:
            return (is_binary(t) ? 2 : 1) * t.length;
        case k::blob: {
            const std::int64_t digits = t.length * 2;
            return digits > max_lob_length ? max_lob_length : digits;
        }
        default:
            return column_size(t);
    }
}

std::optional<std::int16_t> decimal_digits(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
        case k::integer:
        case k::bigint:
            return 0;
        case k::decimal:
            return static_cast<std::int16_t>(t.scale);
        case k::timestamp:
            return static_cast<std::int16_t>(t.scale);
        case k::time:
            return 0;
        default:
            return std::nullopt;
    }
}

std::optional<std::int16_t> precision_radix(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
        case k::integer:
        case k::bigint:
        case k::decimal:
        case k::decfloat:
            return 10;
        case k::real:
        case k::double_precision:
            return 2;
        default:
            return std::nullopt;
    }
}

std::optional<std::int64_t> char_octet_length(const db2lite_type& t) {
    if (is_character(t) || is_binary(t)) {
        return buffer_length(t);
    }
    return std::nullopt;
}

std::int16_t datetime_subcode(const db2lite_type& t) {
    switch (t.kind) {
        case k::date:
            return SQL_CODE_DATE;
        case k::time:
            return SQL_CODE_TIME;
        case k::timestamp:
            return SQL_CODE_TIMESTAMP;
        default:
            return 0;
    }
}

std::int64_t precision(const db2lite_type& t) {
    switch (t.kind) {
        case k::time:
            return 0;
        case k::timestamp:
            return t.scale;
        case k::date:
            return 10;
        default:
            return column_size(t);
    }
}

std::int16_t default_c_type(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
            return SQL_C_SSHORT;
        case k::integer:
            return SQL_C_SLONG;
        case k::bigint:
            return SQL_C_SBIGINT;
        case k::real:
            return SQL_C_FLOAT;
        case k::double_precision:
            return SQL_C_DOUBLE;
        case k::date:
            return SQL_C_TYPE_DATE;
        case k::time:
            return SQL_C_TYPE_TIME;
        case k::timestamp:
            return SQL_C_TYPE_TIMESTAMP;
        case k::boolean:
            return SQL_C_BIT;
        case k::graphic:
        case k::vargraphic:
        case k::dbclob:
            return SQL_C_WCHAR;
        default:
            return is_binary(t) ? SQL_C_BINARY : SQL_C_CHAR;
    }
}

std::string_view storage_declaration(const db2lite_type& t) {
    switch (t.kind) {
        case k::smallint:
        case k::integer:
        case k::bigint:
        case k::boolean:
            return "INTEGER";
        case k::real:
        case k::double_precision:
            return "REAL";
        case k::decimal:
        case k::decfloat:
            return "TEXT COLLATE DB2LITE_DECIMAL";
        case k::character:
        case k::varchar:
            // DB2 compares strings as if the shorter were padded with blanks.
            return t.for_bit_data ? "BLOB" : "TEXT COLLATE RTRIM";
        case k::graphic:
        case k::vargraphic:
            return "TEXT COLLATE RTRIM";
        case k::binary:
        case k::varbinary:
        case k::blob:
            return "BLOB";
        default:
            return "TEXT";
    }
}

bool is_lob(const db2lite_type& t) {
    return t.kind == k::clob || t.kind == k::dbclob || t.kind == k::blob || t.kind == k::xml;
}

bool is_integer(const db2lite_type& t) {
    return t.kind == k::smallint || t.kind == k::integer || t.kind == k::bigint;
}

bool is_numeric(const db2lite_type& t) {
    return is_integer(t) || t.kind == k::real || t.kind == k::double_precision ||
           t.kind == k::decimal || t.kind == k::decfloat;
}

bool is_datetime(const db2lite_type& t) {
    return t.kind == k::date || t.kind == k::time || t.kind == k::timestamp;
}

bool is_graphic(const db2lite_type& t) {
    return t.kind == k::graphic || t.kind == k::vargraphic || t.kind == k::dbclob;
}

bool is_binary(const db2lite_type& t) {
    switch (t.kind) {
        case k::character:
        case k::varchar:
            return t.for_bit_data;
        case k::binary:
        case k::varbinary:
        case k::blob:
            return true;
        default:
            return false;
    }
}

bool is_character(const db2lite_type& t) {
    switch (t.kind) {
        case k::character:
        case k::varchar:
            return !t.for_bit_data;
        case k::graphic:
        case k::vargraphic:
        case k::clob:
        case k::dbclob:
        case k::xml:
            return true;
        default:
            return false;
    }
}

bool is_fixed_length(const db2lite_type& t) {
    return t.kind == k::character || t.kind == k::graphic || t.kind == k::binary;
}

void check_limits(const db2lite_type& t) {
    bool valid = true;
    switch (t.kind) {
        case k::decimal:
            valid = t.length >= 1 && t.length <= 31 && t.scale >= 0 && t.scale <= t.length;
            break;
        case k::decfloat:
            valid = t.length == 16 || t.length == 34;
            break;
        case k::character:
            valid = t.length >= 1 && t.length <= 254;
            break;
        case k::varchar:
        case k::varbinary:
            valid = t.length >= 1 && t.length <= 32672;
            break;
        case k::binary:
            valid = t.length >= 1 && t.length <= 255;
            break;
        case k::graphic:
            valid = t.length >= 1 && t.length <= 127;
            break;
        case k::vargraphic:
            valid = t.length >= 1 && t.length <= 16336;
            break;
        case k::clob:
        case k::blob:
            valid = t.length >= 1 && t.length <= max_lob_length;
            break;
        case k::dbclob:
            valid = t.length >= 1 && t.length <= max_dbclob_length;
            break;
        case k::timestamp:
            valid = t.scale >= 0 && t.scale <= 12;
            break;
        default:
            break;
    }
    if (!valid) {
        throw db2lite_msg::invalid_length_attribute(sql_text(t));
    }
}

}  // namespace db2lite_types
