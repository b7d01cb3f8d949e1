#include "dao/jet/libmdb/jet_libmdb_handle.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "dao/jet/libmdb/jet_libmdb_output.h"

namespace {

constexpr std::uint8_t table_definition_page = 0x02;
constexpr std::size_t continuation_header = 8;
// A definition longer than this many pages is damage, not a table.
constexpr std::size_t max_definition_pages = 256;

std::uint32_t read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

void jet_clear_libmdb_environment() {
    for (const char* name : {"MDBOPTS", "MDBICONV", "MDB_JET3_CHARSET", "MDBPATH"}) {
        ::unsetenv(name);
    }
}

std::unique_ptr<jet_libmdb_handle> jet_libmdb_handle::open(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return nullptr;
    }
    jet_libmdb_output quiet;
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (mdb == nullptr) {
        return nullptr;
    }
    const auto pages = static_cast<std::uint32_t>(static_cast<std::uint64_t>(status.st_size) /
                                                  static_cast<std::uint64_t>(mdb->fmt->pg_size));
    return std::unique_ptr<jet_libmdb_handle>(new jet_libmdb_handle(mdb, pages));
}

jet_libmdb_handle::~jet_libmdb_handle() {
    jet_libmdb_output quiet;
    mdb_close(mdb_);
}

bool jet_libmdb_handle::read_page(std::uint32_t page, std::vector<std::uint8_t>& out) const {
    if (page >= page_count_) {
        return false;
    }
    jet_libmdb_output quiet;
    if (mdb_read_alt_pg(mdb_, page) != static_cast<ssize_t>(page_size())) {
        return false;
    }
    out.assign(mdb_->alt_pg_buf, mdb_->alt_pg_buf + page_size());
    return true;
}

std::vector<std::uint8_t> jet_libmdb_handle::read_table_definition(std::uint32_t first_page) const {
    std::vector<std::uint8_t> definition;
    std::vector<std::uint8_t> page;
    std::unordered_set<std::uint32_t> seen;
    std::uint32_t next = first_page;
    while (next != 0) {
        if (!seen.insert(next).second || seen.size() > max_definition_pages ||
            !read_page(next, page) || page[0] != table_definition_page) {
            return {};
        }
        const std::size_t skip = definition.empty() ? 0 : continuation_header;
        definition.insert(definition.end(), page.begin() + static_cast<std::ptrdiff_t>(skip),
                          page.end());
        next = read_u32(page.data() + 4);
    }
    return definition;
}
