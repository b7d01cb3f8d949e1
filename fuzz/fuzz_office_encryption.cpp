// The Office encryption header of an .accdb (CryptoAPI or agile with its XML descriptor):
// parsed, the password checked against its verifier, and a page decrypted when it opens.
// Input: the header as page 0 keeps it after its length at 0x299.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dao/jet/crypt/jet_agile_descriptor.h"
#include "dao/jet/crypt/jet_office_encryption.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t page_size = 4096;
    constexpr std::size_t header_at = 0x299;
    const std::size_t length = std::min(size, page_size - header_at - 2);
    // An agile descriptor may ask for up to ten million spins of its hash, seconds of work
    // that a file may rightly ask for; the fuzzer reads such inputs' descriptors only.
    if (length > 8 && data[0] == 4 && data[2] == 4) {
        std::string why;
        bool unsupported = false;
        const auto descriptor = jet_parse_agile_descriptor(
            std::string(reinterpret_cast<const char*>(data) + 8, length - 8), why, unsupported);
        if (descriptor && descriptor->spin_count > 100000) {
            return 0;
        }
    }
    std::vector<std::uint8_t> page0(page_size, 0);
    page0[0x3E] = 0x5A;
    page0[header_at] = static_cast<std::uint8_t>(length);
    page0[header_at + 1] = static_cast<std::uint8_t>(length >> 8);
    std::copy(data, data + length, page0.begin() + header_at + 2);
    const jet_office_opening opening = jet_open_office_encryption(page0, u"password");
    if (opening.cipher != nullptr) {
        std::vector<std::uint8_t> page(page_size, 0xA5);
        opening.cipher->decrypt(1, page);
    }
    return 0;
}
