#include "fuzz_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef MRV_FIXTURES_DIR
#error "MRV_FIXTURES_DIR must name the fixtures folder"
#endif

fuzz_file::fuzz_file() : fd_(memfd_create("mrv_fuzz", MFD_CLOEXEC)) {
    if (fd_ < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

fuzz_file::~fuzz_file() {
    ::close(fd_);
}

void fuzz_file::write(std::span<const std::uint8_t> bytes) const {
    if (::ftruncate(fd_, 0) != 0) {
        std::abort();
    }
    write_at(0, bytes);
}

void fuzz_file::write_at(std::size_t offset, std::span<const std::uint8_t> bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n <= 0) {
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string fuzz_fixture_bytes(const std::string& relative_path) {
    const std::string path = std::string(MRV_FIXTURES_DIR) + "/" + relative_path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "missing fixture %s\n", path.c_str());
        std::exit(2);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
