// Office encryption, as Access 2007 and later keep it in an .accdb with a password.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dao/jet/format/jet_page_cipher.h"

enum class jet_office_outcome : std::uint8_t {
    opened,
    wrong_password,
    // A kind of encryption this reader does not decrypt (detail names it).
    unsupported,
    // The encryption header cannot be what it says it is (detail says why).
    damaged,
};

struct jet_office_opening {
    jet_office_outcome outcome = jet_office_outcome::damaged;
    std::string detail;
    std::unique_ptr<jet_page_cipher> cipher;
};

// Reads the encryption header page 0 keeps (its length at 0x299, the header after it),
// checks the password against the verifier the header stores, and, when it matches, gives
// the cipher of the file's pages. page0: the whole page, with Jet's fixed mask of its
// header already undone (the page key at 0x3E comes from there).
//
// RC4 through CryptoAPI (Access 2007: SHA-1, keys of 40 to 128 bits), "standard"
// encryption (AES through CryptoAPI: SHA-1 spun 50,000 times, AES-ECB with a key per page)
// and agile encryption (Access 2010 and later: AES in CBC mode with the key size, hash,
// spin count and salts its XML descriptor declares) are read.
jet_office_opening jet_open_office_encryption(std::span<const std::uint8_t> page0,
                                              std::u16string_view password);
