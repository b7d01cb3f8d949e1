#include "dao/jet/jet_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_page0.h"
#include "dao/jet/format/jet_rc4.h"
#include "tk/tk_trace_log.h"

namespace {

using namespace jet_page0;

constexpr std::size_t min_pages = 3;
constexpr std::array<std::uint8_t, 4> page0_start{0x00, 0x01, 0x00, 0x00};

constexpr const char jet_signature[16] = "Standard Jet DB";
constexpr const char ace_signature[16] = "Standard ACE DB";

class file_descriptor {
  public:
    explicit file_descriptor(int fd) noexcept : fd_(fd) {}
    ~file_descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;
    int get() const noexcept { return fd_; }

  private:
    int fd_;
};

bool read_fully(int fd, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void refuse(jet_error_list* errors, const std::string& path, const char* why) {
    TK_TRACE(3, "jet_check_file(%s): %s", path.c_str(), why);
    jet_raise(errors, jet_error::unrecognized_format(path));
}

}  // namespace

std::uint16_t jet_file_header::code_page() const noexcept {
    return static_cast<std::uint16_t>(page0[code_page_offset] | (page0[code_page_offset + 1] << 8));
}

std::uint32_t jet_file_header::encoding_key() const noexcept {
    if (page0.size() < encoding_key_offset + 4) {
        return 0;
    }
    return jet_byte_reader(page0).u32(encoding_key_offset);
}

jet_file_header jet_check_file(const std::string& path, jet_error_list* errors) {
    TK_TRACE(2, "jet_check_file(%s)", path.c_str());
    // A device is not even opened (opening one can act on it); a pipe is never opened
    // blocking, which would wait for a writer for ever.
    struct stat named {};
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        jet_raise(errors,
                  jet_error::not_a_file(
                      path, S_ISDIR(named.st_mode) ? "a folder" : "a pipe, a device or a socket"));
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        TK_TRACE(3, "Cannot open '%s': %s", path.c_str(), std::strerror(error));
        if (error == EACCES || error == EPERM) {
            jet_raise(errors, jet_error::access_denied(path));
        }
        jet_raise(errors, jet_error::file_not_found(path));
    }
    file_descriptor file(fd);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        jet_raise(errors, jet_error::file_not_found(path));
    }
    if (S_ISDIR(status.st_mode)) {
        jet_raise(errors, jet_error::not_a_file(path, "a folder"));
    }
    if (!S_ISREG(status.st_mode)) {
        jet_raise(errors, jet_error::not_a_file(path, "a pipe, a device or a socket"));
    }

    jet_file_header header;
    header.file_size = static_cast<std::uint64_t>(status.st_size);
    std::array<std::uint8_t, 2048> first{};
    if (header.file_size < first.size() || !read_fully(file.get(), first.data(), first.size())) {
        refuse(errors, path, "shorter than one page");
    }
    if (std::memcmp(first.data(), page0_start.data(), page0_start.size()) != 0) {
        refuse(errors, path, "no database definition page");
    }
    const auto* signature = first.data() + signature_offset;
    if (std::memcmp(signature, jet_signature, sizeof jet_signature) == 0 ||
        std::memcmp(signature, ace_signature, sizeof ace_signature) == 0) {
        header.system_database = false;
    } else if (std::memcmp(signature, system_signature, sizeof system_signature) == 0) {
        header.system_database = true;
    } else {
        refuse(errors, path, "unknown signature");
    }
    header.version = first[version_offset];
    if (header.version > jet_version::ace17) {
        refuse(errors, path, "unknown version");
    }
    header.page_size = header.version == jet_version::jet3 ? 2048 : 4096;
    if (header.file_size % header.page_size != 0) {
        refuse(errors, path, "not a whole number of pages (the file was cut)");
    }
    if (header.file_size < min_pages * header.page_size) {
        refuse(errors, path, "fewer pages than any database has");
    }
    header.page0.resize(header.page_size);
    if (!read_fully(file.get(), header.page0.data(), header.page_size)) {
        refuse(errors, path, "page 0 cannot be read");
    }
    jet_rc4_apply(mask_key, std::span<std::uint8_t>(header.page0.data() + masked_offset,
                                                    masked_size(header.is_jet3())));

    // In an .accdb a page key means Office encryption; the password decides the rest.
    header.office_encrypted = header.is_ace() && header.encoding_key() != 0;
    if (header.office_encrypted) {
        TK_TRACE(3, "jet_check_file(%s): Office encryption", path.c_str());
    }
    TK_TRACE(1, "jet_check_file: version %d, %llu pages", header.version,
             static_cast<unsigned long long>(header.file_size / header.page_size));
    return header;
}
