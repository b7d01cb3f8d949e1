#pragma once

#include <string>

// Replaces the selected-table list with the names in a table-list file: one name per line,
// exactly as written (blanks kept), empty lines skipped. A file that begins with a UTF-8
// byte-order mark is UTF-8, one that begins with a UTF-16 byte-order mark (either byte
// order) is UTF-16, any other is in the locale's character set. A missing file or a
// name longer than max_table_name_bytes ends the program through fatal_exit.
void process_tab_file(const std::string& path);

inline constexpr std::size_t max_table_name_bytes = 254;
