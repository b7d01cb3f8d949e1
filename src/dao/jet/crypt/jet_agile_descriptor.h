// The XML descriptor of agile encryption: what its key data and password key encryptor say.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dao/jet/crypt/jet_crypt_primitives.h"

struct jet_agile_key {
    const jet_hash* hash = nullptr;
    std::size_t block_size = 0;
    std::size_t key_bits = 0;
    jet_bytes salt;
};

struct jet_agile_descriptor {
    // keyData: how the pages are encrypted.
    jet_agile_key data;
    // The password's p:encryptedKey: how the data key is kept.
    jet_agile_key password;
    std::uint32_t spin_count = 0;
    jet_bytes encrypted_verifier_input;
    jet_bytes encrypted_verifier_value;
    jet_bytes encrypted_key_value;
};

// Nothing when the XML cannot be read or lacks what decryption needs; why then says so,
// naming an unsupported cipher or chaining as such (unsupported set).
std::optional<jet_agile_descriptor> jet_parse_agile_descriptor(std::string_view xml,
                                                               std::string& why, bool& unsupported);
