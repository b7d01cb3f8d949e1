#include "udb/udb_recordset.h"

#include <utility>

udb_recordset::udb_recordset(std::u16string name, bool owns_schema)
    : name_(std::move(name)), schema_(owns_schema) {}

udb_recordset::udb_recordset(std::u16string name, std::u16string query, bool owns_schema)
    : name_(std::move(name)), query_(std::move(query)), schema_(owns_schema) {}

udb_recordset::~udb_recordset() = default;

udb_record* udb_recordset::get_item() {
    return nullptr;
}

bool udb_recordset::is_eof() {
    return true;
}

bool udb_recordset::is_query() const {
    return !query_.empty();
}

void udb_recordset::next() {}

void udb_recordset::move_prev() {}

void udb_recordset::reset() {}

void udb_recordset::flush() {}

void udb_recordset::restore_lost_identities(const udb_schema&) {}
