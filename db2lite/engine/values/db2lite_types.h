// The DB2 data types db2lite knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// DB2's column data types: what each is called in SQL and in the catalog, DB2's limits on
// its length, precision and scale, and how its values are stored in SQLite. Every layer of
// the engine describes columns with these; the driver adds what ODBC calls them.
enum class db2lite_kind : std::uint8_t {
    smallint,
    integer,
    bigint,
    real,
    double_precision,
    decimal,
    decfloat,
    character,
    varchar,
    binary,
    varbinary,
    graphic,
    vargraphic,
    clob,
    dbclob,
    blob,
    date,
    time,
    timestamp,
    xml,
    boolean,
};
constexpr std::size_t db2lite_kind_count = static_cast<std::size_t>(db2lite_kind::boolean) + 1;

struct db2lite_type {
    db2lite_kind kind = db2lite_kind::integer;
    // CHAR and VARCHAR FOR BIT DATA: byte strings that are character types to DB2.
    bool for_bit_data = false;
    // Characters (bytes for CHAR/VARCHAR/CLOB, UTF-16 units for GRAPHIC/VARGRAPHIC/DBCLOB),
    // bytes for binary types, precision for DECIMAL and DECFLOAT.
    std::int64_t length = 0;
    // Scale for DECIMAL, fraction digits for TIMESTAMP.
    std::int32_t scale = 0;

    bool operator==(const db2lite_type&) const = default;
};

namespace db2lite_types {

constexpr std::int64_t max_lob_length = 2147483647;
constexpr std::int64_t max_dbclob_length = 1073741823;
constexpr std::int64_t default_lob_length = 1048576;

// "VARCHAR(10)", "DECIMAL(9,2)", "CHARACTER(4) FOR BIT DATA": the type as DB2 writes it.
std::string sql_text(const db2lite_type& type);
// SYSCAT.COLUMNS: TYPENAME, LENGTH, SCALE, CODEPAGE.
std::string_view syscat_typename(const db2lite_type& type);
std::int64_t syscat_length(const db2lite_type& type);
std::int32_t syscat_scale(const db2lite_type& type);
std::int32_t syscat_codepage(const db2lite_type& type);
// The inverse of the four above (how a catalog row becomes a type again).
std::optional<db2lite_type> from_syscat(std::string_view type_name, std::int64_t length,
                                        std::int32_t scale, std::int32_t codepage);
// A declared type of our own internal tables ("VARCHAR(128)", "SMALLINT", "CHAR(1)").
std::optional<db2lite_type> from_declaration(std::string_view declared);

// The column's declaration in the SQLite table that stores it.
std::string_view storage_declaration(const db2lite_type& type);

bool is_lob(const db2lite_type& type);  // CLOB, DBCLOB, BLOB and XML: never in a key
bool is_integer(const db2lite_type& type);
bool is_numeric(const db2lite_type& type);
bool is_datetime(const db2lite_type& type);
bool is_graphic(const db2lite_type& type);       // lengths count UTF-16 units
bool is_binary(const db2lite_type& type);        // stored as bytes (FOR BIT DATA included)
bool is_character(const db2lite_type& type);     // stored as text (graphic and XML included)
bool is_fixed_length(const db2lite_type& type);  // CHAR, GRAPHIC, BINARY: padded

// Raises SQL0604N when a length, precision or scale is outside DB2's limits.
void check_limits(const db2lite_type& type);

}  // namespace db2lite_types
