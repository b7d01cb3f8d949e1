// Wide and narrow strings in and out of the driver, with truncation warnings.
#include "odbc/handles/db2lite_odbc_strings.h"

#include <cstring>

#include "engine/errors/db2lite_messages.h"
#include "engine/values/db2lite_utf.h"

namespace db2lite_odbc_text {

std::string from_wide(const SQLWCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        return {};
    }
    const auto* units = reinterpret_cast<const char16_t*>(text);
    std::size_t n = 0;
    if (length == SQL_NTS) {
        while (units[n] != 0) {
            ++n;
        }
    } else if (length < 0) {
        throw db2lite_msg::invalid_string_length();
    } else {
        n = static_cast<std::size_t>(length);
    }
    return db2lite_utf::to_utf8(std::u16string_view(units, n));
}

std::string from_narrow(const SQLCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        return {};
    }
    const auto* chars = reinterpret_cast<const char*>(text);
    if (length == SQL_NTS) {
        return std::string(chars);
    }
    if (length < 0) {
        throw db2lite_msg::invalid_string_length();
    }
    return std::string(chars, static_cast<std::size_t>(length));
}

void to_wide_chars(std::string_view value, SQLWCHAR* buffer, SQLLEN capacity, SQLSMALLINT* length,
                   db2lite_diagnostics& diag) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    const std::size_t room =
        buffer != nullptr && capacity > 0 ? static_cast<std::size_t>(capacity - 1) : 0;
    const auto r = db2lite_utf::utf8_to_utf16_bounded(value, out, room);
    if (buffer != nullptr && capacity > 0) {
        out[r.written] = 0;
    }
    if (length != nullptr) {
        *length = static_cast<SQLSMALLINT>(r.total);
    }
    if (r.total > room && buffer != nullptr) {
        diag.add(db2lite_msg::data_truncated());
    }
}

void to_wide_bytes(std::string_view value, SQLPOINTER buffer, SQLLEN capacity_bytes,
                   SQLLEN* length_bytes, db2lite_diagnostics& diag) {
    auto* out = static_cast<char16_t*>(buffer);
    const SQLLEN chars = capacity_bytes / 2;
    const std::size_t room =
        buffer != nullptr && chars > 0 ? static_cast<std::size_t>(chars - 1) : 0;
    const auto r = db2lite_utf::utf8_to_utf16_bounded(value, out, room);
    if (buffer != nullptr && chars > 0) {
        out[r.written] = 0;
    }
    if (length_bytes != nullptr) {
        *length_bytes = static_cast<SQLLEN>(r.total * 2);
    }
    if (r.total > room && buffer != nullptr) {
        diag.add(db2lite_msg::data_truncated());
    }
}

void to_narrow(std::string_view value, SQLCHAR* buffer, SQLLEN capacity, SQLLEN* length,
               db2lite_diagnostics& diag) {
    if (length != nullptr) {
        *length = static_cast<SQLLEN>(value.size());
    }
    if (buffer == nullptr || capacity <= 0) {
        return;
    }
    std::size_t n = value.size();
    if (n >= static_cast<std::size_t>(capacity)) {
        n = static_cast<std::size_t>(capacity - 1);
        // Never cut a UTF-8 character in two.
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) {
            --n;
        }
        diag.add(db2lite_msg::data_truncated());
    }
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
}

}  // namespace db2lite_odbc_text
