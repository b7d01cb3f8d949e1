#include "dao/jet/jet_recordset.h"

#include <string>

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_usage_map.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

namespace {

// Row offset flags. A row that grew past its page leaves a pointer (page << 8 | row) in its
// slot, flagged 0x4000, and its data lands in a slot flagged 0x8000; a deleted row has both
// flags. The scan follows the pointer, so rows come in Access's order, and skips the moved
// data where it lies.
constexpr std::uint16_t pointer_row = 0x4000;
constexpr std::uint16_t moved_row = 0x8000;
constexpr std::uint16_t deleted_row = pointer_row | moved_row;
constexpr std::uint8_t data_page = 0x01;
// Data, table definition, index node and leaf, usage bitmap; 0x00 is page 0's alone.
constexpr std::uint8_t last_page_kind = 0x05;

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
    cracker_ = std::make_unique<jet_row_cracker>(table.definition(), file_->jet3());
    decoder_ = std::make_unique<jet_value_decoder>(*file_->pages, file_->jet3(), *file_->code_page);
    cracked_.resize(fields.size());
    values_.resize(fields.size());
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
    decoder_.reset();
    cracker_.reset();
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
    pages_passed_over_ = 0;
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
    // The count the definition keeps is not a promise (deleted and moved rows may be counted,
    // other writers may not keep it): rows are what the pages hold. Only where the map also
    // led to pages that are not the table's, and the rows fall short of the count, were rows
    // lost (the map is another table's, or pages of this one were overwritten).
    const std::uint32_t counted = table_.definition().row_count;
    if (rows_read_ != counted) {
        TK_TRACE(2, "jet_recordset: %llu rows read, %u counted, %zu pages passed over",
                 static_cast<unsigned long long>(rows_read_), counted, pages_passed_over_);
    }
    if (pages_passed_over_ > 0 && rows_read_ < counted) {
        const std::string detail = "its usage map leads to " + std::to_string(pages_passed_over_) +
                                   " pages that are not its own, and only " +
                                   std::to_string(rows_read_) + " of its " +
                                   std::to_string(counted) + " rows could be read";
        fail(detail.c_str());
    }
}

void jet_recordset::read_usage_map() {
    // The map is read and checked before it is followed: a map that is missing or names
    // pages beyond the file is damage, and the scan visits only the pages it lists.
    const jet_page_source& pages = *file_->pages;
    const std::uint32_t map_row = table_.definition().usage_map;
    std::vector<std::uint8_t> page;
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint16_t flags = 0;
    if (!pages.read(map_row >> 8, page) ||
        !jet_page_row(page, file_->jet3(), map_row & 0xFF, offset, size, flags)) {
        fail("its usage map cannot be found");
    }
    const std::span<const std::uint8_t> map(page.data() + offset, size);
    auto listed =
        jet_usage_map_pages(map, pages.page_size(), pages.page_count(),
                            [&pages](std::uint32_t number, std::vector<std::uint8_t>& out) {
                                return pages.read(number, out);
                            });
    if (!listed) {
        fail("its usage map is damaged");
    }
    data_pages_ = std::move(*listed);
}

bool jet_recordset::read_own_page(std::uint32_t number, std::vector<std::uint8_t>& page) const {
    if (!file_->pages->read(number, page)) {
        fail("a page of its data cannot be read");
    }
    if (page[0] < data_page || page[0] > last_page_kind) {
        fail("a page of its data is of no kind the format has");
    }
    return page[0] == data_page && jet_byte_reader(page).u32(4) == table_.page();
}

bool jet_recordset::load_next_page() {
    for (;;) {
        if (next_data_page_ >= data_pages_.size()) {
            return false;
        }
        if (read_own_page(data_pages_[next_data_page_++], page_)) {
            break;
        }
        // A map may keep the bit of a page the table gave back; such a page now belongs to
        // another table or holds something else, and is passed over as Access passes it.
        ++pages_passed_over_;
    }
    rows_on_page_ = jet_byte_reader(page_).u16(row_table_offset());
    next_row_on_page_ = 0;
    page_loaded_ = true;
    return true;
}

bool jet_recordset::fetch() {
    for (;;) {
        if (!page_loaded_ || next_row_on_page_ >= rows_on_page_) {
            if (!load_next_page()) {
                return false;
            }
            continue;
        }
        const unsigned slot = next_row_on_page_++;
        const std::size_t slot_at = row_table_offset() + 2 + std::size_t{slot} * 2;
        if (slot_at + 2 > page_.size()) {
            fail("the row table of one of its pages runs past the page");
        }
        // A deleted row, or a moved row's data (read through its pointer), is passed over
        // whatever its offset says.
        if ((jet_byte_reader(page_).u16(slot_at) & moved_row) != 0) {
            continue;
        }
        std::size_t offset = 0;
        std::size_t size = 0;
        std::uint16_t flags = 0;
        if (!jet_page_row(page_, file_->jet3(), slot, offset, size, flags)) {
            fail("a row lies outside its page or over another row");
        }
        if (size == 0) {
            continue;
        }
        const std::span<const std::uint8_t> row(page_.data() + offset, size);
        if ((flags & pointer_row) != 0) {
            decode_overflow_row(row);
        } else {
            decode_row(row);
        }
        return true;
    }
}

void jet_recordset::decode_overflow_row(std::span<const std::uint8_t> pointer) {
    if (pointer.size() < 4) {
        fail("a row points nowhere");
    }
    const std::uint32_t target = jet_byte_reader(pointer).u32(0);
    std::size_t offset = 0;
    std::size_t size = 0;
    std::uint16_t flags = 0;
    if ((target >> 8) == 0 || (target >> 8) >= file_->pages->page_count() ||
        !read_own_page(target >> 8, overflow_page_) ||
        !jet_page_row(overflow_page_, file_->jet3(), target & 0xFF, offset, size, flags) ||
        size == 0 || (flags & deleted_row) != moved_row) {
        fail("a row points to a page that cannot be read");
    }
    decode_row(std::span<const std::uint8_t>(overflow_page_.data() + offset, size));
}

void jet_recordset::decode_row(std::span<const std::uint8_t> row) {
    ++rows_read_;
    // Every count and offset the row declares is checked against its bytes and the table's
    // definition before a value is taken from it.
    const jet_crack_result cracked = cracker_->crack(row, cracked_);
    const auto& fields = table_.fields();
    if (cracked.fault != jet_row_fault::none) {
        std::string detail = "row " + std::to_string(rows_read_);
        switch (cracked.fault) {
            case jet_row_fault::no_place:
                detail += " has no place for";
                break;
            case jet_row_fault::outside:
                detail += " points outside itself for";
                break;
            case jet_row_fault::wrong_length:
                detail += " has a length that is not its type's for";
                break;
            default:
                detail += " does not have the shape of its rows";
                fail(detail.c_str());
        }
        detail +=
            " the value of its field '" + tk_utf16_to_utf8(fields[cracked.column].name()) + "'";
        fail(detail.c_str());
    }
    const jet_field* damaged = nullptr;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const jet_cracked_value& value = cracked_[i];
        if (!decoder_->decode(fields[i], row.data() + value.offset, value.size, value.is_null,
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
