#include "dao/dao_system_db_image.h"

#include <array>
#include <bit>

// The images are built by the compiler from the few facts that make a file a Jet system
// database, so the program carries no opaque blob and the bytes can be reviewed here:
//
//   page 0   the database definition page: 00 01 00 00, the signature
//            "Jet System DB" with two blanks and a zero byte, the format version
//            (0 Jet 3, 1 Jet 4), then the header fields that Jet masks with RC4 under its
//            fixed key C7 DA 39 6B: code page 1252, no encoding key, no database password
//            and, for Jet 4, the creation date;
//   the rest empty pages, up to the length each engine's own system database has.
//
// An empty system database holds no accounts: the engine then logs in with its default
// account, which is all an anonymous session needs.

namespace {

constexpr std::size_t resource_prefix = 8;
constexpr std::size_t version_offset = 0x14;
constexpr std::size_t masked_offset = 0x18;
constexpr std::size_t code_page_offset = 0x3C;
constexpr std::size_t password_offset = 0x42;
constexpr std::size_t creation_date_offset = 0x72;
constexpr std::uint16_t western_code_page = 1252;
// 2001-01-01, as a date number.
constexpr double creation_date = 36892.0;

constexpr std::array<std::uint8_t, 4> header_mask_key{0xC7, 0xDA, 0x39, 0x6B};
constexpr char signature[16] = {'J', 'e', 't', ' ', 'S', 'y', 's', 't',
                                'e', 'm', ' ', 'D', 'B', ' ', ' ', '\0'};

template <std::size_t N>
constexpr void rc4_apply(std::array<std::uint8_t, N>& data, std::size_t offset,
                         std::size_t length) {
    std::array<std::uint8_t, 256> state{};
    for (std::size_t i = 0; i < 256; ++i) {
        state[i] = static_cast<std::uint8_t>(i);
    }
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + state[i] + header_mask_key[i % header_mask_key.size()]);
        const std::uint8_t swap = state[i];
        state[i] = state[j];
        state[j] = swap;
    }
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    for (std::size_t k = 0; k < length; ++k) {
        x = static_cast<std::uint8_t>(x + 1);
        y = static_cast<std::uint8_t>(y + state[x]);
        const std::uint8_t swap = state[x];
        state[x] = state[y];
        state[y] = swap;
        data[offset + k] ^= state[static_cast<std::uint8_t>(state[x] + state[y])];
    }
}

template <std::size_t N>
constexpr void put_le(std::array<std::uint8_t, N>& data, std::size_t offset, std::uint64_t value,
                      std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        data[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

template <std::size_t FileSize>
constexpr std::array<std::uint8_t, resource_prefix + FileSize> build(bool jet3) {
    std::array<std::uint8_t, resource_prefix + FileSize> image{};
    put_le(image, 0, FileSize, 4);
    constexpr std::size_t p = resource_prefix;  // page 0 starts here

    image[p + 1] = 0x01;
    for (std::size_t i = 0; i < sizeof signature; ++i) {
        image[p + 4 + i] = static_cast<std::uint8_t>(signature[i]);
    }
    image[p + version_offset] = jet3 ? 0 : 1;
    put_le(image, p + code_page_offset, western_code_page, 2);
    if (!jet3) {
        const std::uint64_t date_bits = std::bit_cast<std::uint64_t>(creation_date);
        put_le(image, p + creation_date_offset, date_bits, 8);
        // Jet 4 masks each password character with the creation day: an empty password is
        // stored as the mask itself.
        const auto day = static_cast<std::uint32_t>(static_cast<std::int32_t>(creation_date));
        for (std::size_t i = 0; i < 40; ++i) {
            image[p + password_offset + i] = static_cast<std::uint8_t>(day >> (8 * (i % 4)));
        }
    }
    rc4_apply(image, p + masked_offset, jet3 ? 126 : 128);
    return image;
}

constexpr auto jet4_resource = build<dao_jet4_system_db_size>(false);
constexpr auto jet3_resource = build<dao_jet3_system_db_size>(true);

}  // namespace

std::span<const std::uint8_t> dao_system_db_resource(dao_system_db_kind kind) noexcept {
    if (kind == dao_system_db_kind::jet3) {
        return jet3_resource;
    }
    return jet4_resource;
}

std::span<const std::uint8_t> dao_system_db_file(dao_system_db_kind kind) noexcept {
    return dao_system_db_resource(kind).subspan(resource_prefix);
}
