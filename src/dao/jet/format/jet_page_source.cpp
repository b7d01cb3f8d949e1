#include "dao/jet/format/jet_page_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <unordered_set>

#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_rc4.h"

namespace {

constexpr std::uint8_t table_definition_page = 0x02;
constexpr std::size_t continuation_header = 8;
// A definition longer than this many pages is damage, not a table.
constexpr std::size_t max_definition_pages = 256;

}  // namespace

std::unique_ptr<jet_page_source> jet_page_source::open(
    const std::string& path, std::size_t page_size, std::uint32_t encoding_key,
    std::shared_ptr<const jet_page_cipher> cipher) {
    if (page_size == 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking, so that a file swapped for a pipe since the check cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno == 0 ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    const std::uint64_t pages = static_cast<std::uint64_t>(status.st_size) / page_size;
    const auto page_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(pages, UINT32_MAX));
    return std::unique_ptr<jet_page_source>(
        new jet_page_source(fd, page_size, page_count, encoding_key, std::move(cipher)));
}

jet_page_source::~jet_page_source() {
    ::close(fd_);
}

bool jet_page_source::read(std::uint32_t page, std::vector<std::uint8_t>& out) const {
    if (page == 0 || page >= page_count_) {
        return false;
    }
    out.resize(page_size_);
    const auto start = static_cast<off_t>(static_cast<std::uint64_t>(page) * page_size_);
    std::size_t done = 0;
    while (done < page_size_) {
        const ssize_t n =
            ::pread(fd_, out.data() + done, page_size_ - done, start + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (cipher_ != nullptr) {
        cipher_->decrypt(page, out);
    } else if (encoding_key_ != 0) {
        const std::uint32_t key = encoding_key_ ^ page;
        const std::array<std::uint8_t, 4> page_key{
            static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
            static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24)};
        jet_rc4_apply(page_key, out);
    }
    return true;
}

std::vector<std::uint8_t> jet_page_source::read_table_definition(std::uint32_t first_page) const {
    std::vector<std::uint8_t> definition;
    std::vector<std::uint8_t> page;
    std::unordered_set<std::uint32_t> seen;
    std::uint32_t next = first_page;
    while (next != 0) {
        if (!seen.insert(next).second || seen.size() > max_definition_pages || !read(next, page) ||
            page[0] != table_definition_page) {
            return {};
        }
        const std::size_t skip = definition.empty() ? 0 : continuation_header;
        definition.insert(definition.end(), page.begin() + static_cast<std::ptrdiff_t>(skip),
                          page.end());
        next = jet_byte_reader(page).u32(4);
    }
    return definition;
}
