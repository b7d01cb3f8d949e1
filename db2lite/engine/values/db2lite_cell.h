// A value as SQLite stores it, borrowed or owned: what rows are read into and bound from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A value as SQLite stores it. `db2lite_cell` only looks at bytes owned elsewhere (a
// statement's current row, a conversion buffer); `db2lite_owned_cell` keeps its own.
struct db2lite_cell {
    enum class type_t : std::uint8_t { null, integer, real, text, blob };
    type_t type = type_t::null;
    std::int64_t integer = 0;
    double real = 0;
    const char* data = nullptr;
    std::size_t size = 0;

    std::string_view bytes() const { return {data, size}; }
    bool is_null() const { return type == type_t::null; }

    static db2lite_cell of_null() { return {}; }
    static db2lite_cell of_integer(std::int64_t v) {
        db2lite_cell c;
        c.type = type_t::integer;
        c.integer = v;
        return c;
    }
    static db2lite_cell of_real(double v) {
        db2lite_cell c;
        c.type = type_t::real;
        c.real = v;
        return c;
    }
    static db2lite_cell of_text(std::string_view s) {
        db2lite_cell c;
        c.type = type_t::text;
        c.data = s.data();
        c.size = s.size();
        return c;
    }
    static db2lite_cell of_blob(std::string_view s) {
        db2lite_cell c;
        c.type = type_t::blob;
        c.data = s.data();
        c.size = s.size();
        return c;
    }
};

struct db2lite_owned_cell {
    db2lite_cell::type_t type = db2lite_cell::type_t::null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;

    db2lite_owned_cell() = default;
    explicit db2lite_owned_cell(const db2lite_cell& c)
        : type(c.type), integer(c.integer), real(c.real), bytes(c.data, c.size) {}

    db2lite_cell view() const {
        db2lite_cell c;
        c.type = type;
        c.integer = integer;
        c.real = real;
        c.data = bytes.data();
        c.size = bytes.size();
        return c;
    }
};
