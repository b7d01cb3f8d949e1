#include "dao/jet/crypt/jet_office_encryption.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dao/jet/crypt/jet_agile_descriptor.h"
#include "dao/jet/crypt/jet_crypt_primitives.h"
#include "dao/jet/format/jet_byte_reader.h"
#include "dao/jet/format/jet_page0.h"

namespace {

constexpr std::size_t header_length_offset = 0x299;
constexpr std::size_t max_password_length = 255;

// The encryption header's version: agile is 4.4; 2.2, 3.2 and 4.2 are CryptoAPI headers
// (RC4, or AES for "standard" encryption); 3.3 and 4.3 extensible.
constexpr std::uint16_t agile_major = 4;
constexpr std::uint16_t agile_minor = 4;
constexpr std::uint16_t cryptoapi_minor = 2;
constexpr std::uint32_t agile_reserved = 0x40;

constexpr std::uint32_t cryptoapi_flag = 0x04;
constexpr std::uint32_t external_flag = 0x10;
constexpr std::uint32_t aes_flag = 0x20;
constexpr std::uint32_t rc4_algorithm = 0x6801;
constexpr std::uint32_t aes128_algorithm = 0x660E;
constexpr std::uint32_t aes256_algorithm = 0x6610;
// "Standard" encryption spins its password hash a fixed number of times.
constexpr std::uint32_t standard_spin_count = 50000;
constexpr std::uint32_t sha1_algorithm = 0x8004;
constexpr std::size_t cryptoapi_salt_size = 16;
constexpr std::size_t sha1_size = 20;

// The blocks agile encryption mixes into the password's key for each of its three uses.
constexpr std::array<std::uint8_t, 8> verifier_input_block{0xfe, 0xa7, 0xd2, 0x76,
                                                           0x3b, 0x4b, 0x9e, 0x79};
constexpr std::array<std::uint8_t, 8> verifier_value_block{0xd7, 0xaa, 0x0f, 0x6d,
                                                           0x30, 0x61, 0x34, 0x4e};
constexpr std::array<std::uint8_t, 8> key_value_block{0x14, 0x6e, 0x0b, 0xe7,
                                                      0xab, 0xac, 0xd0, 0xd6};

jet_office_opening failed(jet_office_outcome outcome, std::string detail) {
    jet_office_opening opening;
    opening.outcome = outcome;
    opening.detail = std::move(detail);
    return opening;
}

jet_bytes utf16le(std::u16string_view password) {
    jet_bytes bytes;
    for (const char16_t unit : password.substr(0, max_password_length)) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// A page's own 4 bytes: its number xor'ed with the key page 0 holds.
std::array<std::uint8_t, 4> page_key(std::uint32_t encoding_key, std::uint32_t page) {
    return jet_le32(encoding_key ^ page);
}

class rc4_cryptoapi_cipher final : public jet_page_cipher {
  public:
    rc4_cryptoapi_cipher(jet_bytes base_hash, std::size_t key_size, std::uint32_t encoding_key)
        : base_hash_(std::move(base_hash)), key_size_(key_size), encoding_key_(encoding_key) {}

    // The RC4 key of one block: the first key-size bytes of SHA-1(H0 + block); a 40-bit
    // key is used as 128 bits, its last eleven bytes zero.
    jet_bytes key(std::span<const std::uint8_t> block) const {
        jet_bytes key = jet_fit(jet_hash_of(jet_sha1(), {base_hash_, block}), key_size_);
        return key_size_ == 5 ? jet_fit(std::move(key), 16) : key;
    }

    void decrypt(std::uint32_t page, std::span<std::uint8_t> bytes) const override {
        (void)jet_rc4(key(page_key(encoding_key_, page)), bytes);
    }

  private:
    jet_bytes base_hash_;
    std::size_t key_size_;
    std::uint32_t encoding_key_;
};

// "Standard" encryption: AES in ECB mode, each page under its own key, derived as
// CryptoAPI derives keys from the hash of the spun password and the page's block.
class standard_cipher final : public jet_page_cipher {
  public:
    standard_cipher(const jet_bytes& base_hash, std::size_t key_size, std::uint32_t encoding_key)
        : key_size_(key_size), encoding_key_(encoding_key) {
        spun_ = base_hash;
        for (std::uint32_t i = 0; i < standard_spin_count; ++i) {
            spun_ = jet_hash_of(jet_sha1(), {jet_le32(i), spun_});
        }
    }

    jet_bytes key(std::span<const std::uint8_t> block) const {
        const jet_bytes final_hash = jet_hash_of(jet_sha1(), {spun_, block});
        std::array<std::uint8_t, 64> inner{};
        std::array<std::uint8_t, 64> outer{};
        inner.fill(0x36);
        outer.fill(0x5C);
        for (std::size_t i = 0; i < final_hash.size(); ++i) {
            inner[i] ^= final_hash[i];
            outer[i] ^= final_hash[i];
        }
        jet_bytes key = jet_hash_of(jet_sha1(), {inner});
        const jet_bytes second = jet_hash_of(jet_sha1(), {outer});
        key.insert(key.end(), second.begin(), second.end());
        return jet_fit(std::move(key), key_size_);
    }

    void decrypt(std::uint32_t page, std::span<std::uint8_t> bytes) const override {
        (void)jet_aes_ecb_decrypt_in_place(key(page_key(encoding_key_, page)), bytes);
    }

  private:
    jet_bytes spun_;
    std::size_t key_size_;
    std::uint32_t encoding_key_;
};

class agile_cipher final : public jet_page_cipher {
  public:
    agile_cipher(jet_agile_key data, jet_bytes key, std::uint32_t encoding_key)
        : data_(std::move(data)), key_(std::move(key)), encoding_key_(encoding_key) {}

    // Each page is AES-CBC under the data key, its initial vector the hash of the data salt
    // and the page's own bytes.
    void decrypt(std::uint32_t page, std::span<std::uint8_t> bytes) const override {
        const jet_bytes iv =
            jet_fit(jet_hash_of(*data_.hash, {data_.salt, page_key(encoding_key_, page)}),
                    data_.block_size);
        (void)jet_aes_cbc_decrypt_in_place(key_, iv, bytes);
    }

  private:
    jet_agile_key data_;
    jet_bytes key_;
    std::uint32_t encoding_key_;
};

// A CryptoAPI header (RC4, or AES for "standard" encryption): the header, then the
// verifier; the password checked, the page cipher made.
jet_office_opening open_cryptoapi(std::span<const std::uint8_t> header, std::uint32_t flags,
                                  std::u16string_view password, std::uint32_t encoding_key) {
    const jet_byte_reader in(header);
    if (!in.has(8, 4)) {
        return failed(jet_office_outcome::damaged, "its CryptoAPI header is cut short");
    }
    const std::size_t header_size = in.u32(8);
    // The header: flags, extra size, cipher, hash, key size, provider type, two reserved
    // words, the provider's name; the verifier follows it.
    if (header_size < 32 || !in.has(12, header_size)) {
        return failed(jet_office_outcome::damaged, "its CryptoAPI header is cut short");
    }
    const bool aes = (flags & aes_flag) != 0;
    const std::uint32_t algorithm = in.u32(12 + 8);
    const std::uint32_t hash = in.u32(12 + 12);
    std::size_t key_bits = in.u32(12 + 16);
    const bool known_cipher =
        aes ? (algorithm == 0 || (algorithm >= aes128_algorithm && algorithm <= aes256_algorithm))
            : (algorithm == 0 || algorithm == rc4_algorithm);
    if ((flags & external_flag) != 0 || !known_cipher || (hash != sha1_algorithm && hash != 0)) {
        return failed(jet_office_outcome::unsupported, "CryptoAPI encryption with cipher " +
                                                           std::to_string(algorithm) +
                                                           " and hash " + std::to_string(hash));
    }
    if (key_bits == 0 && aes) {
        key_bits = algorithm == 0 ? 128 : 128 + 64 * (algorithm - aes128_algorithm);
    } else if (key_bits == 0) {
        // No size given: the base provider's 40 bits, or 128 from an enhanced one.
        std::u16string provider;
        for (std::size_t at = 12 + 32; at + 1 < 12 + header_size; at += 2) {
            provider.push_back(static_cast<char16_t>(in.u16(at)));
        }
        key_bits = provider.find(u" Base ") != std::u16string::npos || provider.empty() ? 40 : 128;
    }
    const bool key_fits = aes ? (key_bits == 128 || key_bits == 192 || key_bits == 256)
                              : (key_bits >= 40 && key_bits <= 128 && key_bits % 8 == 0);
    if (!key_fits) {
        return failed(jet_office_outcome::damaged, std::string(aes ? "its AES" : "its RC4") +
                                                       " key of " + std::to_string(key_bits) +
                                                       " bits");
    }
    // The verifier: salt size, salt, encrypted verifier, hash size, encrypted hash (a whole
    // number of AES blocks under AES).
    const std::size_t verifier = 12 + header_size;
    const std::size_t encrypted_hash_size = aes ? 32 : sha1_size;
    if (!in.has(verifier, 4 + cryptoapi_salt_size + 16 + 4 + encrypted_hash_size) ||
        in.u32(verifier) != cryptoapi_salt_size || in.u32(verifier + 36) != sha1_size) {
        return failed(jet_office_outcome::damaged, "its password verifier is not SHA-1's");
    }
    const std::span<const std::uint8_t> salt = header.subspan(verifier + 4, cryptoapi_salt_size);
    const jet_bytes base_hash = jet_hash_of(jet_sha1(), {salt, utf16le(password)});
    jet_bytes check(header.begin() + static_cast<std::ptrdiff_t>(verifier + 20),
                    header.begin() + static_cast<std::ptrdiff_t>(verifier + 20 + 16));
    check.insert(check.end(), header.begin() + static_cast<std::ptrdiff_t>(verifier + 40),
                 header.begin() + static_cast<std::ptrdiff_t>(verifier + 40 + encrypted_hash_size));
    std::unique_ptr<jet_page_cipher> cipher;
    if (aes) {
        auto standard = std::make_unique<standard_cipher>(base_hash, key_bits / 8, encoding_key);
        (void)jet_aes_ecb_decrypt_in_place(standard->key(jet_le32(0)), check);
        cipher = std::move(standard);
    } else {
        auto rc4 = std::make_unique<rc4_cryptoapi_cipher>(base_hash, key_bits / 8, encoding_key);
        // The verifier and its hash are one RC4 stream under block 0's key.
        if (!jet_rc4(rc4->key(jet_le32(0)), check)) {
            return failed(jet_office_outcome::unsupported,
                          "RC4, which this system's OpenSSL does not provide");
        }
        cipher = std::move(rc4);
    }
    const jet_bytes expected =
        jet_hash_of(jet_sha1(), {std::span<const std::uint8_t>(check.data(), 16)});
    if (!std::equal(expected.begin(), expected.end(), check.begin() + 16)) {
        return failed(jet_office_outcome::wrong_password, {});
    }
    jet_office_opening opening;
    opening.outcome = jet_office_outcome::opened;
    opening.cipher = std::move(cipher);
    return opening;
}

// The password's key for one use: the salted password hashed, spun, then with the block.
jet_bytes agile_key(const jet_agile_key& key, std::span<const std::uint8_t> spun,
                    std::span<const std::uint8_t> block) {
    return jet_fit(jet_hash_of(*key.hash, {spun, block}), key.key_bits / 8, 0x36);
}

jet_office_opening open_agile(std::span<const std::uint8_t> header, std::u16string_view password,
                              std::uint32_t encoding_key) {
    const jet_byte_reader in(header);
    if (!in.has(4, 4) || in.u32(4) != agile_reserved) {
        return failed(jet_office_outcome::damaged, "its agile header is not marked as one");
    }
    const std::span<const std::uint8_t> text = header.subspan(8);
    std::string why;
    bool unsupported = false;
    const std::optional<jet_agile_descriptor> descriptor = jet_parse_agile_descriptor(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), why,
        unsupported);
    if (!descriptor) {
        return failed(unsupported ? jet_office_outcome::unsupported : jet_office_outcome::damaged,
                      "agile encryption: " + why);
    }
    const jet_agile_key& password_key = descriptor->password;
    const jet_bytes secret = utf16le(password);
    jet_bytes spun = jet_hash_of(*password_key.hash, {password_key.salt, secret});
    for (std::uint32_t i = 0; i < descriptor->spin_count; ++i) {
        spun = jet_hash_of(*password_key.hash, {jet_le32(i), spun});
    }
    const jet_bytes iv = jet_fit(password_key.salt, password_key.block_size);
    const std::optional<jet_bytes> input =
        jet_aes_cbc_decrypt(agile_key(password_key, spun, verifier_input_block), iv,
                            descriptor->encrypted_verifier_input);
    const std::optional<jet_bytes> value =
        jet_aes_cbc_decrypt(agile_key(password_key, spun, verifier_value_block), iv,
                            descriptor->encrypted_verifier_value);
    std::optional<jet_bytes> key = jet_aes_cbc_decrypt(
        agile_key(password_key, spun, key_value_block), iv, descriptor->encrypted_key_value);
    if (!input || !value || !key || key->size() < descriptor->data.key_bits / 8) {
        return failed(jet_office_outcome::damaged,
                      "agile encryption: its encrypted values are not whole AES blocks");
    }
    const jet_bytes expected =
        jet_hash_of(*password_key.hash, {std::span<const std::uint8_t>(*input).first(
                                            std::min(input->size(), password_key.salt.size()))});
    if (value->size() < expected.size() ||
        !std::equal(expected.begin(), expected.end(), value->begin())) {
        return failed(jet_office_outcome::wrong_password, {});
    }
    key->resize(descriptor->data.key_bits / 8);
    jet_office_opening opening;
    opening.outcome = jet_office_outcome::opened;
    opening.cipher =
        std::make_unique<agile_cipher>(descriptor->data, std::move(*key), encoding_key);
    return opening;
}

}  // namespace

jet_office_opening jet_open_office_encryption(std::span<const std::uint8_t> page0,
                                              std::u16string_view password) {
    const jet_byte_reader page(page0);
    if (!page.has(header_length_offset, 2)) {
        return failed(jet_office_outcome::damaged, "page 0 has no room for its header");
    }
    const std::size_t length = page.u16(header_length_offset);
    if (length < 8 || !page.has(header_length_offset + 2, length)) {
        return failed(jet_office_outcome::damaged, "its header runs past page 0");
    }
    const std::uint32_t encoding_key = page.u32(jet_page0::encoding_key_offset);
    const std::span<const std::uint8_t> header = page0.subspan(header_length_offset + 2, length);
    const jet_byte_reader in(header);
    const std::uint16_t major = in.u16(0);
    const std::uint16_t minor = in.u16(2);
    if (major == agile_major && minor == agile_minor) {
        return open_agile(header, password, encoding_key);
    }
    if (major >= 2 && major <= 4 && minor == cryptoapi_minor) {
        const std::uint32_t flags = in.u32(4);
        if ((flags & cryptoapi_flag) != 0) {
            return open_cryptoapi(header, flags, password, encoding_key);
        }
    }
    return failed(jet_office_outcome::unsupported,
                  "encryption of version " + std::to_string(major) + "." + std::to_string(minor));
}
