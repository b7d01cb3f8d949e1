// The SQL functions db2lite registers on every connection, and the authorizer that keeps
// clients' SQL to DB2 tables.
#include "engine/execution/db2lite_functions.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors/db2lite_messages.h"
#include "engine/execution/db2lite_assign.h"
#include "engine/storage/db2lite_sqlite.h"
#include "engine/values/db2lite_hex.h"
#include "engine/values/db2lite_source_value.h"
#include "engine/values/db2lite_utf.h"

namespace {

db2lite_function_context* context_of(sqlite3_context* ctx) {
    return static_cast<db2lite_function_context*>(sqlite3_user_data(ctx));
}

void fail(sqlite3_context* ctx, const db2lite_error& error) {
    context_of(ctx)->pending_error = error;
    sqlite3_result_error(ctx, error.message().c_str(), -1);
}

void result_cell(sqlite3_context* ctx, const db2lite_cell& cell) {
    switch (cell.type) {
        case db2lite_cell::type_t::null:
            sqlite3_result_null(ctx);
            break;
        case db2lite_cell::type_t::integer:
            sqlite3_result_int64(ctx, cell.integer);
            break;
        case db2lite_cell::type_t::real:
            sqlite3_result_double(ctx, cell.real);
            break;
        case db2lite_cell::type_t::text:
            sqlite3_result_text(ctx, cell.data, static_cast<int>(cell.size), SQLITE_TRANSIENT);
            break;
        case db2lite_cell::type_t::blob:
            sqlite3_result_blob(ctx, cell.data, static_cast<int>(cell.size), SQLITE_TRANSIENT);
            break;
    }
}

// db2lite_assign(value, target, host): the value converted for an UPDATE's target column.
void assign_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    db2lite_function_context* context = context_of(ctx);
    const auto target = static_cast<std::size_t>(sqlite3_value_int64(argv[1]));
    if (target >= context->assign_targets.size()) {
        fail(ctx, db2lite_msg::system_error("assignment target"));
        return;
    }
    const auto& [table, column] = context->assign_targets[target];
    db2lite_source_value value;
    value.host_variable = sqlite3_value_int(argv[2]) != 0;
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            value.kind = db2lite_source_value::kind_t::integer;
            value.integer = sqlite3_value_int64(v);
            break;
        case SQLITE_FLOAT:
            value.kind = db2lite_source_value::kind_t::real;
            value.real = sqlite3_value_double(v);
            break;
        case SQLITE_TEXT:
            value.kind = db2lite_source_value::kind_t::text;
            value.data = sqlite3_value_text(v);
            value.size = static_cast<std::size_t>(sqlite3_value_bytes(v));
            break;
        case SQLITE_BLOB:
            value.kind = db2lite_source_value::kind_t::binary;
            value.data = sqlite3_value_blob(v);
            value.size = static_cast<std::size_t>(sqlite3_value_bytes(v));
            break;
        default:
            value.kind = db2lite_source_value::kind_t::null;
            break;
    }
    try {
        std::string scratch;
        db2lite_cell out;
        db2lite_assign(*table, *column, value, scratch, out);
        result_cell(ctx, out);
    } catch (const db2lite_error& error) {
        fail(ctx, error);
    }
}

// db2lite_current(kind): 'D' date, 'T' time, 'S' timestamp of the running statement.
void current_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const db2lite_function_context* context = context_of(ctx);
    const auto* kind = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string text;
    switch (kind != nullptr ? kind[0] : 'S') {
        case 'D':
            db2lite_datetime::format_date(context->statement_time, text);
            break;
        case 'T':
            db2lite_datetime::format_time(context->statement_time, text);
            break;
        default:
            db2lite_datetime::format_timestamp(context->statement_time, 6, text);
            break;
    }
    sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void same_value_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, argv[0]);
}

void first_non_null_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) {
            sqlite3_result_value(ctx, argv[i]);
            return;
        }
    }
    sqlite3_result_null(ctx);
}

void concat_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string joined(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                       static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    joined.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                  static_cast<std::size_t>(sqlite3_value_bytes(argv[1])));
    sqlite3_result_text(ctx, joined.data(), static_cast<int>(joined.size()), SQLITE_TRANSIENT);
}

void left_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::u16string text = db2lite_utf::to_utf16(
        std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                         static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
    std::int64_t n = sqlite3_value_int64(argv[1]);
    n = n < 0 ? 0
              : (n > static_cast<std::int64_t>(text.size()) ? static_cast<std::int64_t>(text.size())
                                                            : n);
    const bool right = sqlite3_user_data(ctx) != nullptr;
    const std::size_t start = right ? text.size() - static_cast<std::size_t>(n) : 0;
    const std::string out =
        db2lite_utf::to_utf8(std::u16string_view(text).substr(start, static_cast<std::size_t>(n)));
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// YEAR(x), MONTH(x)...: a field of a stored date, time or timestamp text. Each is one
// registration of the same function, whose user data is the entry of the field it answers.
struct datetime_part {
    const char* name;
    int db2lite_datetime::value::*field;
};

const datetime_part datetime_parts[] = {
    {"YEAR", &db2lite_datetime::value::year},     {"MONTH", &db2lite_datetime::value::month},
    {"DAY", &db2lite_datetime::value::day},       {"HOUR", &db2lite_datetime::value::hour},
    {"MINUTE", &db2lite_datetime::value::minute}, {"SECOND", &db2lite_datetime::value::second},
};

void datetime_part_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    const auto* part = static_cast<const datetime_part*>(sqlite3_user_data(ctx));
    db2lite_datetime::value v;
    const bool has_date =
        db2lite_datetime::parse_timestamp(text, v) == db2lite_datetime::outcome::ok;
    if (!has_date && db2lite_datetime::parse_time(text, v) != db2lite_datetime::outcome::ok) {
        sqlite3_result_error(ctx, db2lite_msg::datetime_syntax().message().c_str(), -1);
        return;
    }
    sqlite3_result_int(ctx, v.*(part->field));
}

// HEX(x): the bytes of the value as SQLite holds it, two digits each. SQLite's own hex()
// answers NULL with an empty string; DB2 answers NULL, as every scalar function does.
void hex_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argv[0]));
    const auto size = static_cast<sqlite3_uint64>(sqlite3_value_bytes(argv[0]));
    auto* out = static_cast<char*>(sqlite3_malloc64(2 * size + 1));
    if (out == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    db2lite_hex::write(std::string_view(bytes, size), out);
    sqlite3_result_text64(ctx, out, 2 * size, sqlite3_free, SQLITE_UTF8);
}

// SOUNDEX(x): a letter and three digits for how a word sounds, coded as SQLite's soundex()
// codes ASCII words, except that NULL stays NULL where SQLite answers "?000". Bytes outside
// ASCII are no letters here (SQLite codes them as the ASCII letter of their low seven bits).
void soundex_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The digit of each letter A to Z; vowels, H, W and Y have none and separate repeated
    // digits.
    static constexpr char codes[] = "01230120022455012623010202";
    const auto* text = sqlite3_value_text(argv[0]);
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(argv[0]));
    auto letter_code = [](unsigned char c) -> char {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<unsigned char>(c - 'a' + 'A');
        }
        return c >= 'A' && c <= 'Z' ? codes[c - 'A'] : '0';
    };
    auto is_letter = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    std::size_t k = 0;
    while (k < size && !is_letter(text[k])) {
        ++k;
    }
    if (k == size) {
        sqlite3_result_text(ctx, "?000", 4, SQLITE_STATIC);
        return;
    }
    char result[4] = {static_cast<char>(text[k] >= 'a' ? text[k] - 'a' + 'A' : text[k]), '0', '0',
                      '0'};
    char previous = letter_code(text[k]);
    int written = 1;
    for (++k; k < size && written < 4; ++k) {
        const char code = letter_code(text[k]);
        if (code != '0' && code != previous) {
            result[written++] = code;
        }
        previous = code;
    }
    sqlite3_result_text(ctx, result, 4, SQLITE_TRANSIENT);
}

int authorizer(void* user, int action, const char* first, const char* second, const char*,
               const char*) {
    const auto* context = static_cast<const db2lite_function_context*>(user);
    if (!context->guard) {
        return SQLITE_OK;
    }
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_PRAGMA:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            return SQLITE_DENY;
        case SQLITE_READ:
        case SQLITE_UPDATE:
        case SQLITE_INSERT:
        case SQLITE_DELETE:
            if (first != nullptr && std::string_view(first) == "db2lite_users") {
                return SQLITE_DENY;
            }
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            if (second != nullptr && (std::string_view(second) == "load_extension" ||
                                      std::string_view(second) == "fts3_tokenizer")) {
                return SQLITE_DENY;
            }
            return SQLITE_OK;
        default:
            return SQLITE_OK;
    }
}

}  // namespace

void db2lite_function_context::begin_statement() {
    statement_time = db2lite_datetime::now();
    pending_error.reset();
}

db2lite_error db2lite_function_context::take_error(sqlite3* db, int rc) {
    if (pending_error) {
        db2lite_error error = std::move(*pending_error);
        pending_error.reset();
        return error;
    }
    return db2lite_sqlite_error(db, rc);
}

void db2lite_register_functions(sqlite3* db, db2lite_function_context* context) {
    constexpr int deterministic = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "db2lite_assign", 3, SQLITE_UTF8, context, assign_function, nullptr,
                            nullptr);
    sqlite3_create_function(db, "db2lite_current", 1, SQLITE_UTF8, context, current_function,
                            nullptr, nullptr);
    sqlite3_create_function(db, "XML2CLOB", 1, deterministic, context, same_value_function, nullptr,
                            nullptr);
    sqlite3_create_function(db, "VALUE", -1, deterministic, context, first_non_null_function,
                            nullptr, nullptr);
    sqlite3_create_function(db, "CONCAT", 2, deterministic, context, concat_function, nullptr,
                            nullptr);
    sqlite3_create_function(db, "db2lite_left", 2, deterministic, nullptr, left_function, nullptr,
                            nullptr);
    static int right_marker = 1;
    sqlite3_create_function(db, "db2lite_right", 2, deterministic, &right_marker, left_function,
                            nullptr, nullptr);
    // Registered under the names of SQLite's own functions, which they replace.
    sqlite3_create_function(db, "HEX", 1, deterministic, nullptr, hex_function, nullptr, nullptr);
    sqlite3_create_function(db, "SOUNDEX", 1, deterministic, nullptr, soundex_function, nullptr,
                            nullptr);
    for (const datetime_part& part : datetime_parts) {
        // SQLite hands user data back untouched: the entry is only ever read.
        sqlite3_create_function(db, part.name, 1, deterministic, const_cast<datetime_part*>(&part),
                                datetime_part_function, nullptr, nullptr);
    }
    sqlite3_set_authorizer(db, authorizer, context);
}
