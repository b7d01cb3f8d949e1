#include "dao/jet/jet_field.h"

namespace {

bool property_is_true(const std::u16string* text) {
    if (text == nullptr) {
        return false;
    }
    // Yes/No properties are read as "yes"/"no"; a stored text may also say True or -1.
    std::u16string lower;
    for (char16_t c : *text) {
        lower.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
    }
    return lower == u"yes" || lower == u"true" || lower == u"-1" || lower == u"1";
}

}  // namespace

std::int16_t jet_dao_type_of(std::uint8_t column_type) noexcept {
    switch (column_type) {
        case jet_column_type::boolean:
            return jet_dao_type::boolean;
        case jet_column_type::byte:
            return jet_dao_type::byte;
        case jet_column_type::integer:
            return jet_dao_type::integer;
        case jet_column_type::long_integer:
            return jet_dao_type::long_integer;
        case jet_column_type::currency:
            return jet_dao_type::currency;
        case jet_column_type::single:
            return jet_dao_type::single;
        case jet_column_type::double_float:
            return jet_dao_type::double_float;
        case jet_column_type::date_time:
        case jet_column_type::date_time_extended:
            return jet_dao_type::date;
        case jet_column_type::binary:
            return jet_dao_type::binary;
        case jet_column_type::text:
            return jet_dao_type::text;
        case jet_column_type::ole:
            return jet_dao_type::long_binary;
        case jet_column_type::memo:
            return jet_dao_type::memo;
        case jet_column_type::guid:
            return jet_dao_type::guid;
        case jet_column_type::numeric:
            return jet_dao_type::decimal;
        case jet_column_type::complex:
            return jet_dao_type::attachment;
        case jet_column_type::big_int:
            return jet_dao_type::big_int;
        default:
            return 0;
    }
}

jet_field::jet_field(const jet_tdef_column& column, bool jet3,
                     std::map<std::u16string, std::u16string> properties)
    : column_(column), properties_(std::move(properties)), type_(jet_dao_type_of(column.type)) {
    switch (column.type) {
        case jet_column_type::boolean:
            size_ = 1;
            break;
        case jet_column_type::text:
            size_ = jet3 ? column.length : column.length / 2;
            break;
        case jet_column_type::memo:
        case jet_column_type::ole:
            size_ = 0;
            break;
        case jet_column_type::numeric:
            size_ = 16;
            break;
        case jet_column_type::date_time_extended:
            size_ = 8;
            break;
        default:
            size_ = column.length;
            break;
    }
    attributes_ = (column.flags & jet_column_flag::fixed) ? jet_field_attribute::fixed
                                                          : jet_field_attribute::variable;
    if (column.type == jet_column_type::long_integer &&
        (column.flags & jet_column_flag::auto_long)) {
        attributes_ |= jet_field_attribute::auto_increment;
    }
    if (column.type == jet_column_type::memo && (column.flags & jet_column_flag::hyperlink)) {
        attributes_ |= jet_field_attribute::hyperlink;
    }
    required_ = property_is_true(property(u"Required"));
    if (const auto* text = property(u"DefaultValue")) {
        default_value_ = *text;
    }
}

bool jet_field::allow_zero_length() const noexcept {
    return property_is_true(property(u"AllowZeroLength"));
}

const std::u16string* jet_field::property(std::u16string_view name) const {
    const auto found = properties_.find(std::u16string(name));
    return found == properties_.end() ? nullptr : &found->second;
}
