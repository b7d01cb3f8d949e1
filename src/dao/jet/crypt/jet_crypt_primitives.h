// The hashes and ciphers Office encryption is made of, from OpenSSL.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

using jet_bytes = std::vector<std::uint8_t>;

// A hash function Office encryption may name ("SHA1", "SHA256", "SHA384", "SHA512", "MD5"),
// or nothing for a name it does not know.
struct jet_hash;
const jet_hash* jet_find_hash(std::string_view name);
const jet_hash& jet_sha1();
std::size_t jet_hash_size(const jet_hash& hash);

// The hash of the parts, one after the other.
jet_bytes jet_hash_of(const jet_hash& hash,
                      std::initializer_list<std::span<const std::uint8_t>> parts);

// The bytes cut to the size, or filled up to it with the byte.
jet_bytes jet_fit(jet_bytes bytes, std::size_t size, std::uint8_t fill = 0);

// AES in CBC mode without padding: data a whole number of 16-byte blocks, a key of 16, 24 or
// 32 bytes, a 16-byte initial vector. Nothing when any of them is not so.
std::optional<jet_bytes> jet_aes_cbc_decrypt(std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> data);
// The same, in place; false when the sizes are not as above.
bool jet_aes_cbc_decrypt_in_place(std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> iv, std::span<std::uint8_t> data);
// Encrypts, for the tests that make encrypted files.
std::optional<jet_bytes> jet_aes_cbc_encrypt(std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> data);

// AES in ECB mode without padding, in place (each 16-byte block alone, as "standard"
// encryption uses it): false when the key or the data's size is not AES's.
bool jet_aes_ecb_decrypt_in_place(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);
// Encrypts, for the tests that make encrypted files.
bool jet_aes_ecb_encrypt_in_place(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

// RC4 over the data in place (encrypting and decrypting are one). OpenSSL keeps RC4 in its
// legacy provider; false when this system's OpenSSL cannot give it.
bool jet_rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

// Base64 as the agile encryption descriptor writes it; nothing when the text is not.
std::optional<jet_bytes> jet_base64_decode(std::string_view text);

// A 32-bit number as four bytes, low byte first.
std::array<std::uint8_t, 4> jet_le32(std::uint32_t value);
