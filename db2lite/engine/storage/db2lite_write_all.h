#pragma once

#include <string_view>

// Writes all of `bytes` to `fd`, going on after interruptions and short writes. Returns 0,
// or the error that stopped it (EIO when the file took nothing).
int db2lite_write_all(int fd, std::string_view bytes);
