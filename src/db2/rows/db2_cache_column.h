#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db2/cli/db2_cli.h"
#include "ole/ole_variant.h"

class db2_pieces;

// The buffers of one column for a block of rows, bound column-wise to a statement: values
// are written into them for an array INSERT and fetched into them when a table is read.
// Large objects do not live in the block: written ones become pieces sent at execution,
// read ones are fetched in pieces after the block.
class db2_cache_column {
  public:
    // How a value travels between the buffer and DB2.
    enum class exchange : std::uint8_t {
        text,         // wide characters, null-terminated
        number_text,  // wide characters holding an exact number (DECIMAL, NUMERIC, DECFLOAT)
        int32,
        int16,
        int8,  // BIT and TINYINT
        int64,
        real,
        dbl,
        timestamp,
        binary,
        blob,  // bytes sent at execution
        clob   // wide characters sent at execution
    };

    // The column holds `banks` blocks of `rows` rows one after the other: while one block
    // is being sent, the next can be filled. Rows are numbered across the blocks. `pieces`
    // keeps the large objects written into the first block, the next `banks - 1` objects
    // after it those of the others; they outlive the column.
    db2_cache_column(db2_pieces& pieces, std::size_t number, std::u16string name,
                     std::uint32_t size, SQLSMALLINT sql_type, std::int32_t type_detail,
                     std::size_t rows, std::size_t banks = 1);
    db2_cache_column(const db2_cache_column&) = delete;
    db2_cache_column& operator=(const db2_cache_column&) = delete;

    // The write converter: the value into the row's buffer. A value the column cannot take
    // (too long for it, not a number for a numeric column, out of its range) raises
    // db2_exception and leaves the row as it was.
    void write(std::size_t row, const ole_variant& value);
    // The read converter: the row's buffer into a value.
    void read(std::size_t row, ole_variant& out) const;

    // Binds a whole block as an input parameter array.
    void bind_parameter(SQLHSTMT statement, SQLUSMALLINT number, std::size_t bank = 0);
    // Binds one row alone, for executing that row by itself.
    void bind_parameter_row(SQLHSTMT statement, SQLUSMALLINT number, std::size_t row);
    // Binds the block for a block fetch.
    void bind_column(SQLHSTMT statement, SQLUSMALLINT number);
    // Reads the column of the current row of a cursor into `row` with SQLGetData, in
    // pieces as long as it takes: for columns that cannot be bound to a block.
    void get_data(SQLHSTMT statement, SQLUSMALLINT number, std::size_t row);

    bool is_large_object() const noexcept {
        return exchange_ == exchange::blob || exchange_ == exchange::clob;
    }
    const std::u16string& name() const noexcept { return name_; }
    SQLSMALLINT sql_type() const noexcept { return sql_type_; }
    SQLSMALLINT c_type() const noexcept { return c_type_; }
    std::size_t element_size() const noexcept { return element_size_; }
    exchange kind() const noexcept { return exchange_; }

    // The slot and indicator of a row.
    unsigned char* slot(std::size_t row) noexcept { return values_.data() + row * element_size_; }
    const unsigned char* slot(std::size_t row) const noexcept {
        return values_.data() + row * element_size_;
    }
    SQLLEN& indicator(std::size_t row) noexcept { return indicators_[row]; }
    // Whether the address lies in this column's value buffer.
    bool holds(const void* address) const noexcept;
    std::size_t row_of(const void* address) const noexcept;

  private:
    void set_exchange();
    void bind_parameter_at(SQLHSTMT statement, SQLUSMALLINT number, void* value, SQLLEN* indicator);
    [[noreturn]] void refuse_kind(const ole_variant& value) const;
    [[noreturn]] void refuse_length(std::size_t length, std::size_t capacity,
                                    const char* unit) const;
    [[noreturn]] void refuse_range(const ole_variant& value) const;

    // A fixed-size value into the row's slot, its size into the indicator.
    template <typename T>
    void store(std::size_t row, T value);
    // An integer into a narrower slot; refused when the slot's type cannot hold it.
    template <typename T>
    void store_in_range(std::size_t row, std::int64_t number, const ole_variant& value);

    void write_text(std::size_t row, const ole_variant& value);
    void write_number_text(std::size_t row, const ole_variant& value);
    void write_integer(std::size_t row, const ole_variant& value);
    void write_floating(std::size_t row, const ole_variant& value);
    void write_timestamp(std::size_t row, const ole_variant& value);
    void write_binary(std::size_t row, const ole_variant& value);
    void write_large(std::size_t row, const ole_variant& value);
    void copy_text(std::size_t row, const char16_t* text, std::size_t length);
    // The text of a value without allocating for strings; other kinds go through scratch_.
    std::u16string_view text_of(const ole_variant& value);

    void read_large(std::size_t row, ole_variant& out) const;

    // The large objects of the block a row belongs to.
    db2_pieces& pieces_of(std::size_t row) noexcept;

    db2_pieces& pieces_;
    std::size_t number_;
    std::u16string name_;
    std::uint32_t size_;
    SQLSMALLINT sql_type_;
    SQLSMALLINT c_type_ = SQL_C_WCHAR;
    exchange exchange_ = exchange::text;
    std::uint8_t scale_;
    std::uint8_t precision_;
    // Rows of one block, and the blocks.
    std::size_t rows_;
    std::size_t banks_;
    std::size_t element_size_ = 0;
    std::vector<unsigned char> values_;
    std::vector<SQLLEN> indicators_;
    std::u16string scratch_;
    // A large object read with get_data, per row of the block.
    std::vector<std::vector<unsigned char>> large_values_;
};
