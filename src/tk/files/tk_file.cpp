#include "tk/files/tk_file.h"

#include <vector>

#include "tk/files/tk_file_name.h"
#include "tk/files/tk_file_system.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr const char* read_error = "Error reading from file";

[[noreturn]] void fail(const char* message) {
    throw tk_exception(message, tk_exception::level_fatal);
}

void seek_to(std::FILE* stream, std::int64_t offset) {
    if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0) {
        fail(read_error);
    }
}

}  // namespace

tk_file::tk_file(const std::string& name, int mode) : mode_(mode) {
    TK_TRACE(2, "tk_file::tk_file(%s)", name.c_str());
    if (name.empty()) {
        throw tk_mail_assertion("tk_file", 20);
    }
    name_ = tk_file_name(name).full_path();
    TK_TRACE(1, "Canonized file name: %s", name_.c_str());
    if ((mode_ & mode_write) == 0 && !tk_is_file_exist(name_, 0)) {
        fail("Bad path or busy with another process");
    }
}

tk_file::~tk_file() {
    TK_TRACE(2, "tk_file::~tk_file");
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
}

tk_stdio_file::tk_stdio_file(const std::string& name, int mode) : tk_file(name, mode) {
    const char* open_mode = "rbe";
    if ((mode_ & mode_write) != 0) {
        open_mode = (mode_ & mode_create) != 0 ? "w+be" : "r+be";
    }
    stream_ = std::fopen(name_.c_str(), open_mode);
    if (stream_ == nullptr) {
        fail("Error opening file");
    }
}

std::int64_t tk_stdio_file::get_length() {
    TK_TRACE(1, "tk_stdio_file::get_length");
    const off_t current = ftello(stream_);
    if (current < 0 || fseeko(stream_, 0, SEEK_END) != 0) {
        fail(read_error);
    }
    const off_t length = ftello(stream_);
    if (length < 0 || fseeko(stream_, current, SEEK_SET) != 0) {
        fail(read_error);
    }
    TK_TRACE(1, "Got file size: %lld", static_cast<long long>(length));
    return length;
}

void tk_stdio_file::get_at(std::int64_t offset, std::size_t length, void* buffer) {
    TK_TRACE(1, "tk_stdio_file::get_at(%lld,%zu)", static_cast<long long>(offset), length);
    const std::int64_t size = get_length();
    if (offset < 0 || offset + static_cast<std::int64_t>(length) > size) {
        TK_TRACE(2, "Reading out of range: offset=%lld, length=%zu, file size=%lld",
                 static_cast<long long>(offset), length, static_cast<long long>(size));
        fail(read_error);
    }
    seek_to(stream_, offset);
    if (length > 0 && std::fread(buffer, 1, length, stream_) != length) {
        fail(read_error);
    }
}

void tk_stdio_file::put_at(std::int64_t offset, const void* data, std::size_t length) {
    TK_TRACE(1, "tk_stdio_file::put_at(%lld,%zu)", static_cast<long long>(offset), length);
    if (offset < 0) {
        fail(read_error);
    }
    const std::int64_t size = get_length();
    if (offset > size) {
        TK_TRACE(1, "padding with nulls...");
        seek_to(stream_, size);
        const std::vector<char> zeros(static_cast<size_t>(offset - size), '\0');
        if (std::fwrite(zeros.data(), 1, zeros.size(), stream_) != zeros.size()) {
            fail("Cannot write into file");
        }
    }
    seek_to(stream_, offset);
    if (length > 0 && std::fwrite(data, 1, length, stream_) != length) {
        fail("Cannot write into file");
    }
    if (std::fflush(stream_) != 0) {
        fail("Cannot write into file");
    }
}
