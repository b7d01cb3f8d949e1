#include "dao/dao_types.h"

namespace {

enum dao_type_code : std::int16_t {
    db_boolean = 1,
    db_byte = 2,
    db_integer = 3,
    db_long = 4,
    db_currency = 5,
    db_single = 6,
    db_double = 7,
    db_date = 8,
    db_text = 10,
    db_memo = 12,
    db_guid = 15,
    db_big_int = 16,
    db_numeric = 19,
    db_decimal = 20,
    db_float = 21,
    db_time = 22,
};

}  // namespace

VARTYPE dao_vartype_of(std::int16_t dao_type) noexcept {
    switch (dao_type) {
        case db_boolean:
            return VT_BOOL;
        case db_byte:
            return VT_UI1;
        case db_integer:
            return VT_I2;
        case db_long:
            return VT_I4;
        case db_currency:
            return VT_CY;
        case db_single:
            return VT_R4;
        case db_double:
        case db_numeric:
        case db_float:
            return VT_R8;
        case db_date:
        case db_time:
            return VT_DATE;
        case db_text:
        case db_memo:
            return VT_BSTR;
        case db_big_int:
            return VT_I8;
        case db_decimal:
            return VT_DECIMAL;
        default:
            return VT_BLOB;
    }
}

std::int32_t dao_type_detail(std::int16_t dao_type, std::uint8_t precision,
                             std::uint8_t scale) noexcept {
    switch (dao_type) {
        case db_date:
        case db_guid:
            return 1;
        case db_decimal:
            return (static_cast<std::int32_t>(precision) << 8) | scale;
        default:
            return 0;
    }
}
