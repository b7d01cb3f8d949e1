#pragma once

#include <cstddef>
#include <string>

// Reading a small file the user named (a profile, a table list): only a regular file is
// opened, so a pipe, a device or a folder named by mistake or by malice cannot block the
// program or feed it without end, and no more than a bound is ever read.
enum class tk_read_status {
    ok,
    missing,      // no such file or folder on the path
    denied,       // the file exists but cannot be read by this process
    directory,    // a folder
    not_regular,  // a pipe, a device or a socket
    too_large,    // more bytes than the bound
    read_error,   // the operating system failed the read
};

// The file's whole content, or why there is none. At most max_bytes are read; a longer file
// is too_large without being read further.
tk_read_status tk_read_regular_file(const std::string& path, std::size_t max_bytes,
                                    std::string& content);

// The reason in words, to follow the file's name: "does not exist", "is a folder", ...
std::string tk_read_status_text(tk_read_status status, std::size_t max_bytes);

// Checks that the path names a regular file (following links, as opening it would) without
// opening it: a pipe is never opened, a device never touched.
tk_read_status tk_check_regular_file(const std::string& path);
