// Appending statements to the data source's StatementLog, one line each.
#include "engine/storage/db2lite_statement_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/errors/db2lite_messages.h"
#include "engine/storage/db2lite_write_all.h"

namespace {

std::string reason(const char* what, int error) {
    if (error == ELOOP) {
        return std::string("StatementLog cannot be ") + what + ": it is a symbolic link";
    }
    if (error == EISDIR) {
        return std::string("StatementLog cannot be ") + what + ": it is a folder";
    }
    if (error == ENXIO) {
        return std::string("StatementLog cannot be ") + what + ": it is not a regular file";
    }
    return std::string("StatementLog cannot be ") + what + ": " + std::strerror(error);
}

}  // namespace

db2lite_statement_log::db2lite_statement_log(const std::string& path) {
    if (path.empty()) {
        return;
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        throw db2lite_msg::system_error(reason("opened", S_ISLNK(named.st_mode)   ? ELOOP
                                                         : S_ISDIR(named.st_mode) ? EISDIR
                                                                                  : ENXIO));
    }
    fd_ = ::open(path.c_str(),
                 O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 0600);
    if (fd_ < 0) {
        throw db2lite_msg::system_error(reason("opened", errno));
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw db2lite_msg::system_error(reason("opened", ENXIO));
    }
}

db2lite_statement_log::~db2lite_statement_log() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void db2lite_statement_log::write(std::string_view statement) const {
    if (fd_ < 0) {
        return;
    }
    std::string line = escape(statement);
    line += '\n';
    // One write of the whole line to an O_APPEND file: lines of concurrent connections
    // never interleave.
    if (const int error = db2lite_write_all(fd_, line)) {
        throw db2lite_msg::system_error(reason("written", error));
    }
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
