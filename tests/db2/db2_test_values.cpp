#include "db2_test_values.h"

#include <memory>

udb_record db2_test_record(const udb_schema& schema, std::initializer_list<ole_variant> values) {
    udb_record record;
    const ole_variant* value = values.begin();
    for (const t_ftd* field : schema) {
        record.add(std::make_unique<udb_field>(field->name, field->size,
                                               value != values.end() ? *value++ : ole_variant(),
                                               false, false));
    }
    return record;
}

SYSTEMTIME db2_test_calendar(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
    SYSTEMTIME t{};
    t.wYear = static_cast<std::uint16_t>(year);
    t.wMonth = static_cast<std::uint16_t>(month);
    t.wDay = static_cast<std::uint16_t>(day);
    t.wHour = static_cast<std::uint16_t>(hour);
    t.wMinute = static_cast<std::uint16_t>(minute);
    t.wSecond = static_cast<std::uint16_t>(second);
    t.wMilliseconds = static_cast<std::uint16_t>(millisecond);
    return t;
}
