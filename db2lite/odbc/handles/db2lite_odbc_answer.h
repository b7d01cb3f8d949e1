// Writing fixed-size answers into the application's buffers.
#pragma once

#include <sql.h>

#include <cstring>

// Fixed-size answers handed to the application (attributes, information, diagnostics,
// converted values): the application's buffer may be unaligned, and either pointer may be
// null when it does not want that part.

template <typename T>
void db2lite_store(SQLPOINTER target, T value) {
    if (target != nullptr) {
        std::memcpy(target, &value, sizeof value);
    }
}

// The value into `target` and its size into `length`.
template <typename T, typename Length>
SQLRETURN db2lite_answer(SQLPOINTER target, Length* length, T value) {
    db2lite_store(target, value);
    if (length != nullptr) {
        *length = static_cast<Length>(sizeof value);
    }
    return SQL_SUCCESS;
}
