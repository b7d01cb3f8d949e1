// Appending statements to the data source's StatementLog, one line each.
#include "engine/storage/db2lite_statement_log.h"

#include <fcntl.h>
#include <unistd.h>

void db2lite_statement_log::write(std::string_view statement) const {
    if (path_.empty()) {
        return;
    }
    std::string line = escape(statement);
    line += '\n';
    // One write of the whole line to an O_APPEND file: lines of concurrent connections
    // never interleave.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string db2lite_statement_log::escape(std::string_view statement) {
    std::string out;
    out.reserve(statement.size());
    for (const char c : statement) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string db2lite_statement_log::unescape(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            out += next == 'n' ? '\n' : (next == 'r' ? '\r' : next);
        } else {
            out += line[i];
        }
    }
    return out;
}
