#include "dao/workgroup/dao_system_db_image.h"

#include <array>
#include <bit>
#include <span>

#include "dao/jet/format/jet_page0.h"
#include "dao/jet/format/jet_rc4.h"

// The images are built by the compiler from the few facts that make a file a Jet system
// database, so the program carries no opaque blob and the bytes can be reviewed here:
//
//   page 0   the database definition page: 00 01 00 00, the signature "Jet System DB"
//            with two blanks and a zero byte, the format version (0 Jet 3, 1 Jet 4), then
//            the header fields that Jet masks with RC4 under its fixed key C7 DA 39 6B:
//            code page 1252, no encoding key, no database password and, for Jet 4, the
//            creation date;
//   page 1   the usage maps of the two tables (which pages hold their rows);
//   page 2   the definition of MSysObjects, the catalog (Id, ParentId, Name, Type,
//            Flags, DateCreate, DateUpdate, LvProp);
//   page 3   its rows: the Tables, Databases and Relationships containers, the MSysDb
//            database object and the two system tables;
//   page 4   the definition of MSysAccounts (FGroup, Name, Password, SID);
//   page 5   its rows: the built-in account Admin and the groups Admins and Users, with
//            no password;
//   the rest empty pages, up to the length each engine's own system database has.
//
// Rows follow Jet's row layout: the column count, the fixed-length columns, the
// variable-length ones, their offsets from the last to the first, the count of variable
// columns and the null mask (a set bit is a value).

namespace {

using namespace jet_page0;

constexpr std::size_t resource_prefix = 8;
constexpr std::uint16_t western_code_page = 1252;
constexpr std::uint16_t us_english_sort = 0x0409;
// 2001-01-01, as a date number.
constexpr double creation_date = 36892.0;

// Jet's column types and flags used here.
constexpr std::uint8_t integer_type = 0x03;
constexpr std::uint8_t long_type = 0x04;
constexpr std::uint8_t date_type = 0x08;
constexpr std::uint8_t binary_type = 0x09;
constexpr std::uint8_t text_type = 0x0A;
constexpr std::uint8_t ole_type = 0x0B;
constexpr std::uint8_t fixed_flag = 0x01;
constexpr std::uint8_t nullable_flag = 0x02;
constexpr std::uint8_t system_table = 0x53;

constexpr std::uint32_t catalog_flags = 0x80000000u;
constexpr std::uint32_t system_object_flags = 0x80000002u;

struct column_spec {
    const char* name;
    std::uint8_t type;
    std::uint16_t characters;  // Text and Binary: the declared size
};

struct cell {
    enum kind_t { null, number, real, text } kind = null;
    std::int64_t integer = 0;
    double date = 0;
    const char* string = nullptr;
};

constexpr cell none{};
constexpr cell num(std::int64_t value) {
    return cell{cell::number, value, 0, nullptr};
}
constexpr cell day(double value) {
    return cell{cell::real, 0, value, nullptr};
}
constexpr cell str(const char* value) {
    return cell{cell::text, 0, 0, value};
}

constexpr std::size_t max_columns = 8;

struct table_spec {
    const char* name;
    std::size_t column_count;
    column_spec columns[max_columns];
};

constexpr table_spec catalog_table{"MSysObjects",
                                   8,
                                   {{"Id", long_type, 0},
                                    {"ParentId", long_type, 0},
                                    {"Name", text_type, 255},
                                    {"Type", integer_type, 0},
                                    {"Flags", long_type, 0},
                                    {"DateCreate", date_type, 0},
                                    {"DateUpdate", date_type, 0},
                                    {"LvProp", ole_type, 0}}};

constexpr table_spec accounts_table{"MSysAccounts",
                                    4,
                                    {{"FGroup", integer_type, 0},
                                     {"Name", text_type, 20},
                                     {"Password", binary_type, 255},
                                     {"SID", binary_type, 255}}};

// Pages of the image.
constexpr std::uint32_t map_page = 1;
constexpr std::uint32_t catalog_page = 2;
constexpr std::uint32_t catalog_rows_page = 3;
constexpr std::uint32_t accounts_page = 4;
constexpr std::uint32_t accounts_rows_page = 5;

constexpr std::uint32_t tables_container = 0x0F000000u;
constexpr std::uint32_t databases_container = 0x0F000001u;
constexpr std::uint32_t relationships_container = 0x0F000002u;
constexpr std::uint32_t database_object = 0x0F000003u;

constexpr std::size_t catalog_row_count = 6;
constexpr cell catalog_rows[catalog_row_count][8] = {
    {num(tables_container), num(tables_container), str("Tables"), num(3), num(0),
     day(creation_date), day(creation_date), none},
    {num(databases_container), num(tables_container), str("Databases"), num(3), num(0),
     day(creation_date), day(creation_date), none},
    {num(relationships_container), num(tables_container), str("Relationships"), num(3), num(0),
     day(creation_date), day(creation_date), none},
    {num(database_object), num(databases_container), str("MSysDb"), num(2), num(0),
     day(creation_date), day(creation_date), none},
    {num(catalog_page), num(tables_container), str("MSysObjects"), num(1), num(catalog_flags),
     day(creation_date), day(creation_date), none},
    {num(accounts_page), num(tables_container), str("MSysAccounts"), num(1),
     num(system_object_flags), day(creation_date), day(creation_date), none},
};

constexpr std::size_t account_row_count = 3;
constexpr cell account_rows[account_row_count][8] = {
    {num(0), str("Admin"), none, none},
    {num(1), str("Admins"), none, none},
    {num(1), str("Users"), none, none},
};

constexpr std::size_t length_of(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

constexpr std::uint16_t fixed_size(std::uint8_t type) {
    switch (type) {
        case integer_type:
            return 2;
        case long_type:
            return 4;
        case date_type:
            return 8;
        default:
            return 0;
    }
}

template <std::size_t N>
class image_writer {
  public:
    constexpr image_writer(std::array<std::uint8_t, N>& image, bool jet3)
        : image_(image), jet3_(jet3), page_size_(jet3 ? 2048 : 4096) {}

    constexpr void put8(std::size_t at, std::uint64_t value) { put(at, value, 1); }
    constexpr void put16(std::size_t at, std::uint64_t value) { put(at, value, 2); }
    constexpr void put32(std::size_t at, std::uint64_t value) { put(at, value, 4); }
    constexpr void put(std::size_t at, std::uint64_t value, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) {
            image_[resource_prefix + at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    constexpr std::size_t page(std::uint32_t number) const { return number * page_size_; }
    // A name as Jet 3 (one byte each) or Jet 4 (UTF-16) keeps it; returns the bytes written.
    constexpr std::size_t put_name_bytes(std::size_t at, const char* name) {
        const std::size_t n = length_of(name);
        for (std::size_t i = 0; i < n; ++i) {
            if (jet3_) {
                put8(at + i, static_cast<std::uint8_t>(name[i]));
            } else {
                put16(at + 2 * i, static_cast<std::uint8_t>(name[i]));
            }
        }
        return jet3_ ? n : 2 * n;
    }

    // The table definition page: header, column entries, column names; no index.
    constexpr void table_definition(std::uint32_t number, const table_spec& table,
                                    std::uint32_t row_count, std::uint8_t used_map_row,
                                    std::uint8_t free_map_row) {
        const std::size_t p = page(number);
        put8(p, 0x02);
        put8(p + 1, 0x01);
        if (!jet3_) {
            put8(p + 2, 'V');
            put8(p + 3, 'C');
        }
        std::uint16_t variable = 0;
        for (std::size_t c = 0; c < table.column_count; ++c) {
            variable += fixed_size(table.columns[c].type) == 0 ? 1 : 0;
        }
        const std::size_t rows_at = jet3_ ? 12 : 16;
        const std::size_t type_at = jet3_ ? 20 : 40;
        put32(p + rows_at, row_count);
        put8(p + type_at, system_table);
        put16(p + type_at + 1, table.column_count);
        put16(p + type_at + 3, variable);
        put16(p + type_at + 5, table.column_count);
        // no logical and no real index (the four-byte counts stay 0)
        const std::size_t maps_at = jet3_ ? 35 : 55;
        put32(p + maps_at, (map_page << 8) | used_map_row);
        put32(p + maps_at + 4, (map_page << 8) | free_map_row);

        std::size_t at = p + (jet3_ ? 43 : 63);
        const std::size_t entry_size = jet3_ ? 18 : 25;
        std::uint16_t fixed_offset = 0;
        std::uint16_t var_index = 0;
        for (std::size_t c = 0; c < table.column_count; ++c) {
            const column_spec& column = table.columns[c];
            const std::uint16_t size = fixed_size(column.type);
            const bool fixed = size != 0;
            std::uint16_t length = size;
            if (column.type == text_type) {
                length = static_cast<std::uint16_t>(column.characters * (jet3_ ? 1 : 2));
            } else if (column.type == binary_type) {
                length = column.characters;
            }
            put8(at, column.type);
            if (jet3_) {
                put16(at + 1, c);
                put16(at + 3, fixed ? 0 : var_index);
                put16(at + 5, c);
                if (column.type == text_type) {
                    put16(at + 7, us_english_sort);
                }
                put8(at + 13, fixed ? fixed_flag | nullable_flag : nullable_flag);
                put16(at + 14, fixed ? fixed_offset : 0);
                put16(at + 16, length);
            } else {
                put16(at + 5, c);
                put16(at + 7, fixed ? 0 : var_index);
                put16(at + 9, c);
                if (column.type == text_type) {
                    put16(at + 11, us_english_sort);
                }
                put8(at + 15, fixed ? fixed_flag | nullable_flag : nullable_flag);
                put16(at + 21, fixed ? fixed_offset : 0);
                put16(at + 23, length);
            }
            if (fixed) {
                fixed_offset = static_cast<std::uint16_t>(fixed_offset + size);
            } else {
                ++var_index;
            }
            at += entry_size;
        }
        for (std::size_t c = 0; c < table.column_count; ++c) {
            const std::size_t bytes = length_of(table.columns[c].name) * (jet3_ ? 1 : 2);
            if (jet3_) {
                put8(at, bytes);
                at += 1;
            } else {
                put16(at, bytes);
                at += 2;
            }
            at += put_name_bytes(at, table.columns[c].name);
        }
        // The length of the definition after its first eight bytes.
        put32(p + 8, at - p - 8);
    }

    // One row in Jet's layout, written at `at`; returns its length.
    constexpr std::size_t row(std::size_t at, const table_spec& table, const cell* cells) {
        const std::size_t count_size = jet3_ ? 1 : 2;
        const std::size_t offset_size = jet3_ ? 1 : 2;
        put(at, table.column_count, count_size);
        std::size_t fixed_area = 0;
        for (std::size_t c = 0; c < table.column_count; ++c) {
            fixed_area += fixed_size(table.columns[c].type);
        }
        std::size_t fixed_at = 0;
        std::size_t end = count_size + fixed_area;
        std::size_t offsets[max_columns + 1] = {};
        std::size_t variable = 0;
        std::uint32_t present = 0;
        for (std::size_t c = 0; c < table.column_count; ++c) {
            const std::uint16_t size = fixed_size(table.columns[c].type);
            const cell& value = cells[c];
            if (value.kind != cell::null) {
                present |= 1u << c;
            }
            if (size != 0) {
                if (value.kind == cell::number) {
                    put(at + count_size + fixed_at, static_cast<std::uint64_t>(value.integer),
                        size);
                } else if (value.kind == cell::real) {
                    put(at + count_size + fixed_at, std::bit_cast<std::uint64_t>(value.date), size);
                }
                fixed_at += size;
            } else {
                offsets[variable++] = end;
                if (value.kind == cell::text) {
                    end += put_name_bytes(at + end, value.string);
                }
            }
        }
        offsets[variable] = end;
        for (std::size_t v = variable + 1; v-- > 0;) {
            put(at + end, offsets[v], offset_size);
            end += offset_size;
        }
        put(at + end, variable, count_size);
        end += count_size;
        for (std::size_t b = 0; b < (table.column_count + 7) / 8; ++b) {
            put8(at + end, (present >> (8 * b)) & 0xFF);
            end += 1;
        }
        return end;
    }

    // A data page of the table at `owner` holding the rows, placed from the page's end.
    template <std::size_t Rows>
    constexpr void data_page(std::uint32_t number, std::uint32_t owner, const table_spec& table,
                             const cell (&rows)[Rows][8]) {
        const std::size_t p = page(number);
        const std::size_t count_at = jet3_ ? 8 : 12;
        put8(p, 0x01);
        put8(p + 1, 0x01);
        put32(p + 4, owner);
        put16(p + count_at, Rows);
        std::size_t top = page_size_;
        for (std::size_t r = 0; r < Rows; ++r) {
            // Measure the row first, then write it where it ends at the current top.
            const std::size_t length = measure(table, rows[r]);
            top -= length;
            row(p + top, table, rows[r]);
            put16(p + count_at + 2 + 2 * r, top);
        }
        put16(p + 2, top - (count_at + 2 + 2 * Rows));
    }

    // The page of usage maps: for each table the pages that hold its rows (one bit per
    // page from page 0), and its pages with free space (none).
    constexpr void map_page_rows(const std::uint32_t (&used_pages)[2]) {
        const std::size_t p = page(map_page);
        const std::size_t count_at = jet3_ ? 8 : 12;
        constexpr std::size_t map_length = 9;
        put8(p, 0x01);
        put8(p + 1, 0x01);
        put16(p + count_at, 4);
        std::size_t top = page_size_;
        for (std::size_t r = 0; r < 4; ++r) {
            top -= map_length;
            put8(p + top, 0x00);
            put32(p + top + 1, 0);
            if (r % 2 == 0) {
                const std::uint32_t used = used_pages[r / 2];
                put8(p + top + 5 + used / 8, 1u << (used % 8));
            }
            put16(p + count_at + 2 + 2 * r, top);
        }
        put16(p + 2, top - (count_at + 2 + 2 * 4));
    }

  private:
    constexpr std::size_t measure(const table_spec& table, const cell* cells) const {
        const std::size_t count_size = jet3_ ? 1 : 2;
        std::size_t length = count_size;
        std::size_t variable = 0;
        for (std::size_t c = 0; c < table.column_count; ++c) {
            const std::uint16_t size = fixed_size(table.columns[c].type);
            if (size != 0) {
                length += size;
            } else {
                ++variable;
                if (cells[c].kind == cell::text) {
                    length += length_of(cells[c].string) * (jet3_ ? 1 : 2);
                }
            }
        }
        length += (variable + 1) * (jet3_ ? 1 : 2) + count_size + (table.column_count + 7) / 8;
        return length;
    }

    std::array<std::uint8_t, N>& image_;
    bool jet3_;
    std::size_t page_size_;
};

template <std::size_t FileSize>
constexpr std::array<std::uint8_t, resource_prefix + FileSize> build(bool jet3) {
    std::array<std::uint8_t, resource_prefix + FileSize> image{};
    image_writer<resource_prefix + FileSize> out(image, jet3);
    for (std::size_t i = 0; i < 4; ++i) {
        image[i] = static_cast<std::uint8_t>(FileSize >> (8 * i));
    }

    out.put8(1, 0x01);
    for (std::size_t i = 0; i < sizeof system_signature; ++i) {
        out.put8(signature_offset + i, static_cast<std::uint8_t>(system_signature[i]));
    }
    out.put8(version_offset, jet3 ? 0 : 1);
    out.put16(code_page_offset, western_code_page);
    if (!jet3) {
        out.put(creation_date_offset, std::bit_cast<std::uint64_t>(creation_date), 8);
        // Jet 4 masks each password character with the creation day: an empty password is
        // stored as the mask itself.
        const auto day_number =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(creation_date));
        for (std::size_t i = 0; i < 40; ++i) {
            out.put8(password_offset + i, (day_number >> (8 * (i % 4))) & 0xFF);
        }
    }
    jet_rc4_apply(mask_key, std::span<std::uint8_t>(image).subspan(resource_prefix + masked_offset,
                                                                   masked_size(jet3)));

    out.map_page_rows({catalog_rows_page, accounts_rows_page});
    out.table_definition(catalog_page, catalog_table, catalog_row_count, 0, 1);
    out.data_page(catalog_rows_page, catalog_page, catalog_table, catalog_rows);
    out.table_definition(accounts_page, accounts_table, account_row_count, 2, 3);
    out.data_page(accounts_rows_page, accounts_page, accounts_table, account_rows);
    return image;
}

constexpr auto jet4_resource = build<dao_jet4_system_db_size>(false);
constexpr auto jet3_resource = build<dao_jet3_system_db_size>(true);

}  // namespace

std::span<const std::uint8_t> dao_system_db_resource(dao_system_db_kind kind) noexcept {
    if (kind == dao_system_db_kind::jet3) {
        return jet3_resource;
    }
    return jet4_resource;
}

std::span<const std::uint8_t> dao_system_db_file(dao_system_db_kind kind) noexcept {
    return dao_system_db_resource(kind).subspan(resource_prefix);
}
