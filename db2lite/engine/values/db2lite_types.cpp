// DB2's column types, described in one table per kind.
#include "engine/values/db2lite_types.h"

#include <charconv>
#include <iterator>

#include "engine/errors/db2lite_messages.h"

namespace db2lite_types {

namespace {

using k = db2lite_kind;

// How the type is written in SQL: "INTEGER", "VARCHAR(10)", "DECIMAL(9,2)", "TIMESTAMP(6)".
enum class form : std::uint8_t { plain, length, precision_scale, fraction };

enum trait : std::uint8_t {
    integer = 1,
    numeric = 2,
    datetime = 4,
    graphic = 8,     // lengths count UTF-16 units
    lob = 16,        // never in a key
    padded = 32,     // fixed length
    character = 64,  // stored as text; CHAR and VARCHAR FOR BIT DATA are binary instead
    binary = 128,    // stored as bytes
};

// SYSCAT.COLUMNS.LENGTH is the declared length.
constexpr std::int64_t declared = -1;

constexpr std::string_view integer_storage = "INTEGER";
constexpr std::string_view real_storage = "REAL";
constexpr std::string_view decimal_storage = "TEXT COLLATE DB2LITE_DECIMAL";
// DB2 compares strings as if the shorter were padded with blanks.
constexpr std::string_view padded_text_storage = "TEXT COLLATE RTRIM";
constexpr std::string_view text_storage = "TEXT";
constexpr std::string_view bytes_storage = "BLOB";

struct description {
    db2lite_kind kind;
    std::string_view name;  // SYSCAT.COLUMNS.TYPENAME and the name in SQL
    form sql_form;
    std::int64_t syscat_length;
    std::int32_t codepage;    // of the text: 1208 UTF-8, 1200 UTF-16, 0 for other data
    std::int64_t max_length;  // DB2's largest declared length; 0 when none is declared
    std::string_view storage;
    std::uint8_t traits;
};

// One row per kind, in the order of db2lite_kind. DECIMAL's length is its precision; the
// limits of DECIMAL, DECFLOAT and TIMESTAMP are checked in check_limits.
constexpr description descriptions[] = {
    {k::smallint, "SMALLINT", form::plain, 2, 0, 0, integer_storage, integer | numeric},
    {k::integer, "INTEGER", form::plain, 4, 0, 0, integer_storage, integer | numeric},
    {k::bigint, "BIGINT", form::plain, 8, 0, 0, integer_storage, integer | numeric},
    {k::real, "REAL", form::plain, 4, 0, 0, real_storage, numeric},
    {k::double_precision, "DOUBLE", form::plain, 8, 0, 0, real_storage, numeric},
    {k::decimal, "DECIMAL", form::precision_scale, declared, 0, 31, decimal_storage, numeric},
    {k::decfloat, "DECFLOAT", form::length, declared, 0, 0, decimal_storage, numeric},
    {k::character, "CHARACTER", form::length, declared, 1208, 254, padded_text_storage,
     character | padded},
    {k::varchar, "VARCHAR", form::length, declared, 1208, 32672, padded_text_storage, character},
    {k::binary, "BINARY", form::length, declared, 0, 255, bytes_storage, binary | padded},
    {k::varbinary, "VARBINARY", form::length, declared, 0, 32672, bytes_storage, binary},
    {k::graphic, "GRAPHIC", form::length, declared, 1200, 127, padded_text_storage,
     character | graphic | padded},
    {k::vargraphic, "VARGRAPHIC", form::length, declared, 1200, 16336, padded_text_storage,
     character | graphic},
    {k::clob, "CLOB", form::length, declared, 1208, max_lob_length, text_storage, character | lob},
    {k::dbclob, "DBCLOB", form::length, declared, 1200, max_dbclob_length, text_storage,
     character | graphic | lob},
    {k::blob, "BLOB", form::length, declared, 0, max_lob_length, bytes_storage, binary | lob},
    {k::date, "DATE", form::plain, 4, 0, 0, text_storage, datetime},
    {k::time, "TIME", form::plain, 3, 0, 0, text_storage, datetime},
    {k::timestamp, "TIMESTAMP", form::fraction, 10, 0, 0, text_storage, datetime},
    {k::xml, "XML", form::plain, 0, 1208, 0, text_storage, character | lob},
    {k::boolean, "BOOLEAN", form::plain, 1, 0, 0, integer_storage, 0},
};

constexpr bool in_kind_order() {
    for (std::size_t i = 0; i < std::size(descriptions); ++i) {
        if (descriptions[i].kind != static_cast<db2lite_kind>(i)) {
            return false;
        }
    }
    return std::size(descriptions) == db2lite_kind_count;
}
static_assert(in_kind_order());

const description& of(const db2lite_type& t) {
    return descriptions[static_cast<std::size_t>(t.kind)];
}

// CHAR and VARCHAR FOR BIT DATA: byte strings, though DB2 counts them as character types.
bool bit_data(const db2lite_type& t) {
    return t.for_bit_data && (t.kind == k::character || t.kind == k::varchar);
}

std::uint8_t traits_of(const db2lite_type& t) {
    const std::uint8_t traits = of(t).traits;
    return bit_data(t) ? static_cast<std::uint8_t>((traits & ~character) | binary) : traits;
}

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
    const std::string_view name = of(t).name;
    switch (of(t).sql_form) {
        case form::precision_scale:
            return std::string(name) + "(" + std::to_string(t.length) + "," +
                   std::to_string(t.scale) + ")";
        case form::length:
            return with_length(name, t.length) + (bit_data(t) ? " FOR BIT DATA" : "");
        case form::fraction:
            return with_length(name, t.scale);
        case form::plain:
            break;
    }
    return std::string(name);
}

std::string_view syscat_typename(const db2lite_type& t) {
    return of(t).name;
}

std::int64_t syscat_length(const db2lite_type& t) {
    if (t.kind == k::decfloat) {
        return t.length == 16 ? 8 : 16;  // bytes
    }
    const std::int64_t length = of(t).syscat_length;
    return length == declared ? t.length : length;
}

std::int32_t syscat_scale(const db2lite_type& t) {
    const form f = of(t).sql_form;
    return f == form::precision_scale || f == form::fraction ? t.scale : 0;
}

std::int32_t syscat_codepage(const db2lite_type& t) {
    return bit_data(t) ? 0 : of(t).codepage;
}

std::optional<db2lite_type> from_syscat(std::string_view name, std::int64_t length,
                                        std::int32_t scale, std::int32_t codepage) {
    for (const auto& d : descriptions) {
        if (d.name != name) {
            continue;
        }
        db2lite_type t;
        t.kind = d.kind;
        switch (d.sql_form) {
            case form::precision_scale:
                t.length = length;
                t.scale = scale;
                break;
            case form::length:
                t.length = d.kind == k::decfloat ? (length == 8 ? 16 : 34) : length;
                t.for_bit_data = (d.kind == k::character || d.kind == k::varchar) && codepage == 0;
                break;
            case form::fraction:
                t.scale = scale;
                break;
            case form::plain:
                break;
        }
        return t;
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

std::string_view storage_declaration(const db2lite_type& t) {
    return bit_data(t) ? bytes_storage : of(t).storage;
}

bool is_lob(const db2lite_type& t) {
    return (traits_of(t) & lob) != 0;
}

bool is_integer(const db2lite_type& t) {
    return (traits_of(t) & integer) != 0;
}

bool is_numeric(const db2lite_type& t) {
    return (traits_of(t) & numeric) != 0;
}

bool is_datetime(const db2lite_type& t) {
    return (traits_of(t) & datetime) != 0;
}

bool is_graphic(const db2lite_type& t) {
    return (traits_of(t) & graphic) != 0;
}

bool is_binary(const db2lite_type& t) {
    return (traits_of(t) & binary) != 0;
}

bool is_character(const db2lite_type& t) {
    return (traits_of(t) & character) != 0;
}

bool is_fixed_length(const db2lite_type& t) {
    return (traits_of(t) & padded) != 0;
}

void check_limits(const db2lite_type& t) {
    const std::int64_t max_length = of(t).max_length;
    bool valid = max_length == 0 || (t.length >= 1 && t.length <= max_length);
    switch (t.kind) {
        case k::decimal:
            valid = valid && t.scale >= 0 && t.scale <= t.length;
            break;
        case k::decfloat:
            valid = t.length == 16 || t.length == 34;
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
