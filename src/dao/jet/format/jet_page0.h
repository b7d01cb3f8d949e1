#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Where page 0 of a Jet file (the database definition page) keeps what both the file check
// reads and the embedded system databases are written with.
namespace jet_page0 {

inline constexpr std::size_t signature_offset = 4;
inline constexpr std::size_t version_offset = 0x14;
// The part of the page Jet masks with RC4 under a fixed key.
inline constexpr std::size_t masked_offset = 0x18;
constexpr std::size_t masked_size(bool jet3) {
    return jet3 ? 126 : 128;
}
inline constexpr std::size_t code_page_offset = 0x3C;
inline constexpr std::size_t encoding_key_offset = 0x3E;
inline constexpr std::size_t password_offset = 0x42;
inline constexpr std::size_t creation_date_offset = 0x72;

inline constexpr std::array<std::uint8_t, 4> mask_key{0xC7, 0xDA, 0x39, 0x6B};
// The signature of a workgroup information file.
inline constexpr char system_signature[16] = {'J', 'e', 't', ' ', 'S', 'y', 's', 't',
                                              'e', 'm', ' ', 'D', 'B', ' ', ' ', '\0'};

}  // namespace jet_page0
