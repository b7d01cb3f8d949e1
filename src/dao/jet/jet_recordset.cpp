#include "dao/jet/jet_recordset.h"

#include <cstring>
#include <string>

#include "dao/jet/format/jet_definition_check.h"
#include "dao/jet/format/jet_usage_map.h"
#include "dao/jet/libmdb/jet_libmdb_output.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

namespace {

// Row offset flags. A row that grew past its page leaves a pointer (page << 8 | row) in its
// slot, flagged 0x4000, and its data lands in a slot flagged 0x8000; a deleted row has both
// flags. The scan follows the pointer, so rows come in Access's order, and skips the moved
// data where it lies.
constexpr int pointer_row = 0x4000;
constexpr int moved_row = 0x8000;
constexpr int deleted_row = pointer_row | moved_row;
constexpr int row_offset_mask = 0x1FFF;

// The table definition page a data page belongs to.
std::uint32_t page_owner(const unsigned char* page) {
    return static_cast<std::uint32_t>(page[4]) | (static_cast<std::uint32_t>(page[5]) << 8) |
           (static_cast<std::uint32_t>(page[6]) << 16) |
           (static_cast<std::uint32_t>(page[7]) << 24);
}

const ole_variant& no_value() {
    static const ole_variant empty;
    return empty;
}

}  // namespace

jet_recordset::jet_recordset(const jet_tabledef& table) : table_(table), file_(table.file()) {
    const std::string name = tk_utf16_to_utf8(table.name());
    TK_TRACE(2, "jet_recordset::jet_recordset(%s)", name.c_str());
    if (table.is_linked()) {
        jet_raise(file_->errors.get(), jet_error::input_not_found(name));
    }
    const auto& fields = table.fields();
    handle_ = jet_libmdb_handle::open(file_->path);
    if (!handle_) {
        jet_raise(file_->errors.get(), jet_error::corrupt(file_->path));
    }
    entry_ = std::make_unique<MdbCatalogEntry>();
    std::memset(entry_.get(), 0, sizeof(MdbCatalogEntry));
    entry_->mdb = handle_->get();
    std::snprintf(entry_->object_name, sizeof entry_->object_name, "%s", name.c_str());
    entry_->object_type = MDB_TABLE;
    entry_->table_pg = table.page();
    {
        jet_libmdb_output quiet;
        mdb_table_.reset(mdb_read_table(entry_.get()));
        if (mdb_table_ != nullptr && mdb_read_columns(mdb_table_.get()) == nullptr) {
            mdb_table_.reset();
        }
    }
    if (mdb_table_ == nullptr || mdb_table_->num_cols != fields.size()) {
        fail("its definition cannot be read");
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto* column =
            static_cast<const MdbColumn*>(g_ptr_array_index(mdb_table_->columns, i));
        if (column->col_type != fields[i].column().type) {
            fail("its definition cannot be read");
        }
    }
    decoder_ = std::make_unique<jet_value_decoder>(*handle_, file_->jet3(), *file_->code_page);
    cracked_.resize(fields.size() + 1);
    values_.resize(fields.size());
    row_count_offset_ = file_->jet3() ? 8 : 12;
    read_usage_map();
    move_first();
}

jet_recordset::~jet_recordset() {
    close();
}

void jet_recordset::close() noexcept {
    if (closed_) {
        return;
    }
    closed_ = true;
    eof_ = true;
    mdb_table_.reset();
    decoder_.reset();
    handle_.reset();
}

void jet_recordset::mdb_table_free::operator()(MdbTableDef* table) const noexcept {
    jet_libmdb_output quiet;
    mdb_free_tabledef(table);
}

void jet_recordset::fail(const char* detail) const {
    jet_raise(file_->errors.get(),
              jet_error::table_damaged(tk_utf16_to_utf8(table_.name()), detail));
}

const ole_variant& jet_recordset::value(std::size_t field) const {
    if (field >= values_.size()) {
        throw tk_mail_assertion("jet_recordset", __LINE__);
    }
    return eof_ ? no_value() : values_[field];
}

void jet_recordset::move_first() {
    if (closed_) {
        throw tk_mail_assertion("jet_recordset", __LINE__);
    }
    next_data_page_ = 0;
    page_loaded_ = false;
    rows_on_page_ = 0;
    next_row_on_page_ = 0;
    rows_read_ = 0;
    eof_ = false;
    move_next();
}

void jet_recordset::move_next() {
    if (closed_ || eof_) {
        return;
    }
    if (fetch()) {
        return;
    }
    eof_ = true;
    const std::uint32_t expected = table_.definition().row_count;
    if (rows_read_ < expected) {
        TK_TRACE(3, "jet_recordset: %llu of %u rows found",
                 static_cast<unsigned long long>(rows_read_), expected);
        const std::string detail = "only " + std::to_string(rows_read_) + " of its " +
                                   std::to_string(expected) + " rows could be read";
        fail(detail.c_str());
    }
}

void jet_recordset::read_usage_map() {
    // libmdb walks the map it copied without checking it: a map that is missing or names
    // pages beyond the file sends it through a null pointer or off the end of its buffer.
    // The map is read and checked here, and the scan visits only the pages it lists.
    const std::uint32_t map_row = table_.definition().usage_map;
    std::vector<std::uint8_t> page;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint16_t flags = 0;
    if (!handle_->read_page(map_row >> 8, page) ||
        !jet_page_row(page, file_->jet3(), map_row & 0xFF, offset, size, flags)) {
        fail("its usage map cannot be found");
    }
    const std::vector<std::uint8_t> map(page.begin() + static_cast<std::ptrdiff_t>(offset),
                                        page.begin() + static_cast<std::ptrdiff_t>(offset + size));
    auto pages = jet_usage_map_pages(map, handle_->page_size(), handle_->page_count(),
                                     [this](std::uint32_t number, std::vector<std::uint8_t>& out) {
                                         return handle_->read_page(number, out);
                                     });
    if (!pages) {
        fail("its usage map is damaged");
    }
    data_pages_ = std::move(*pages);
}

bool jet_recordset::load_next_page() {
    MdbHandle* mdb = handle_->get();
    const unsigned char* page = mdb->pg_buf;
    for (;;) {
        if (next_data_page_ >= data_pages_.size()) {
            return false;
        }
        const std::uint32_t number = data_pages_[next_data_page_++];
        if (mdb_read_pg(mdb, number) == 0) {
            fail("a page of its data cannot be read");
        }
        const std::uint32_t owner = page_owner(page);
        // A map may keep the bit of a page the table gave back; such a page now belongs
        // to another table or to none, and is passed over as Access passes it over.
        if (page[0] == 0x01 && owner == table_.page()) {
            break;
        }
    }
    rows_on_page_ =
        static_cast<unsigned>(page[row_count_offset_] | (page[row_count_offset_ + 1] << 8));
    next_row_on_page_ = 0;
    page_loaded_ = true;
    return true;
}

bool jet_recordset::fetch() {
    jet_libmdb_output quiet;
    MdbHandle* mdb = handle_->get();
    for (;;) {
        if (!page_loaded_ || next_row_on_page_ >= rows_on_page_) {
            if (!load_next_page()) {
                return false;
            }
            continue;
        }
        const int row = static_cast<int>(next_row_on_page_++);
        int row_start = 0;
        size_t row_size = 0;
        if (mdb_find_row(mdb, row, &row_start, &row_size) != 0 || row_size == 0 ||
            (row_start & moved_row) != 0) {
            continue;
        }
        if ((row_start & pointer_row) != 0) {
            decode_overflow_row(row_start & row_offset_mask, row_size);
        } else {
            decode_current_row(row_start & row_offset_mask, row_size);
        }
        return true;
    }
}

void jet_recordset::decode_overflow_row(int pointer_start, std::size_t pointer_size) {
    MdbHandle* mdb = handle_->get();
    if (pointer_size < 4) {
        fail("a row points nowhere");
    }
    const unsigned char* p = mdb->pg_buf + pointer_start;
    const std::uint32_t target =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    const std::uint32_t scan_page = mdb->cur_pg;
    // The scan's page comes back into the buffer however the decoding ends.
    struct page_restorer {
        MdbHandle* mdb;
        std::uint32_t page;
        ~page_restorer() { mdb_read_pg(mdb, page); }
    } restore{mdb, scan_page};
    int row_start = 0;
    size_t row_size = 0;
    if ((target >> 8) >= handle_->page_count() || mdb_read_pg(mdb, target >> 8) == 0 ||
        mdb->pg_buf[0] != 0x01 || page_owner(mdb->pg_buf) != table_.page() ||
        mdb_find_row(mdb, static_cast<int>(target & 0xFF), &row_start, &row_size) != 0 ||
        row_size == 0 || (row_start & deleted_row) != moved_row) {
        fail("a row points to a page that cannot be read");
    }
    decode_current_row(row_start & row_offset_mask, row_size);
}

void jet_recordset::decode_current_row(int row_start, std::size_t row_size) {
    MdbHandle* mdb = handle_->get();
    ++rows_read_;
    // libmdb takes the row's own counts and offsets as they stand; they are checked first
    // against the row's bytes and the table's definition.
    const std::span<const std::uint8_t> row(mdb->pg_buf + row_start, row_size);
    const std::optional<jet_row_shape> shape =
        jet_read_row_shape(row, file_->jet3(), table_.definition());
    if (!shape) {
        const std::string detail =
            "row " + std::to_string(rows_read_) + " does not have the shape of its rows";
        fail(detail.c_str());
    }
    const int cracked = mdb_crack_row(mdb_table_.get(), row_start, row_size, cracked_.data());
    const auto& fields = table_.fields();
    // A row may hold fewer columns than the table (columns added later read as NULL);
    // none at all means libmdb refused the row.
    if (cracked <= 0) {
        fail("a row cannot be decoded");
    }
    check_cracked_row(row_start, row_size, *shape);
    const jet_field* damaged = nullptr;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const MdbField& field = cracked_[i];
        if (!decoder_->decode(fields[i], mdb->pg_buf + field.start,
                              static_cast<std::size_t>(field.siz), field.is_null != 0,
                              values_[i])) {
            damaged = &fields[i];
        }
    }
    if (damaged != nullptr) {
        const std::string detail = "a value of its field '" + tk_utf16_to_utf8(damaged->name()) +
                                   "' in row " + std::to_string(rows_read_) + " is damaged";
        fail(detail.c_str());
    }
}

void jet_recordset::check_cracked_row(int row_start, std::size_t row_size,
                                      const jet_row_shape& shape) {
    const std::span<const std::uint8_t> row(handle_->get()->pg_buf + row_start, row_size);
    const auto& fields = table_.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        MdbField& field = cracked_[i];
        const jet_tdef_column& column = fields[i].column();
        if (column.type == jet_column_type::boolean) {
            // Its value is its null bit; nothing is read from the row's values.
            field.start = row_start;
            field.siz = 0;
            continue;
        }
        const bool absent = field.value == nullptr;
        const bool declared =
            shape.has_null_bit(column.number) && jet_row_has_value(row, shape, column.number);
        const char* problem = nullptr;
        if (absent && declared) {
            // The null mask says the column has a value, but the row keeps no place for it.
            problem = "has no place for";
        } else if (!absent && !field.is_null) {
            const long long start = static_cast<long long>(field.start) - row_start;
            const bool inside = start >= static_cast<long long>(shape.value_start) &&
                                field.siz >= 0 &&
                                start + field.siz <= static_cast<long long>(shape.value_end);
            const std::size_t type_size = jet_fixed_type_size(column.type);
            const bool calculated = (column.extra_flags & 0xC0) != 0;
            if (!inside) {
                problem = "points outside itself for";
            } else if (type_size != 0 && !calculated && column.type != jet_column_type::numeric &&
                       static_cast<std::size_t>(field.siz) != type_size) {
                problem = "has a length that is not its type's for";
            }
        }
        if (problem == nullptr && (absent || field.is_null)) {
            // Nothing is read from a NULL or missing value; keep it away from the decoder.
            field.start = row_start;
            field.siz = 0;
        }
        if (problem != nullptr) {
            const std::string detail = "row " + std::to_string(rows_read_) + " " + problem +
                                       " the value of its field '" +
                                       tk_utf16_to_utf8(fields[i].name()) + "'";
            fail(detail.c_str());
        }
    }
}
