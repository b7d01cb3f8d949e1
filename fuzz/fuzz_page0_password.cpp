// Page 0 of a database (the file check, the masked header, the database password).
// Input: the first page; it is written as a file of three pages of its page size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dao/jet/jet_file_check.h"
#include "dao/jet/jet_password.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_file file;
    // Jet 3 pages are 2048 bytes, later ones 4096; the version byte decides which.
    const std::size_t page_size = size > 0x14 && data[0x14] == 0 ? 2048 : 4096;
    std::vector<std::uint8_t> bytes(data, data + std::min(size, page_size));
    bytes.resize(page_size * 3);
    file.write(bytes);
    jet_error_list errors;
    try {
        const jet_file_header header = jet_check_file(file.path(), &errors);
        (void)jet_stored_password(header);
        (void)jet_password_matches(header, u"password");
        (void)header.code_page();
    } catch (const jet_exception&) {
    }
    return 0;
}
