#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian reads over the bytes of a page or a stored blob. Callers check `has`
// before they read: the stored lengths of a damaged file must never lead past the bytes.
class jet_byte_reader {
  public:
    explicit jet_byte_reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool has(std::size_t offset, std::size_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    std::uint8_t u8(std::size_t offset) const { return bytes_[offset]; }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) |
               (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
    }
    const std::uint8_t* at(std::size_t offset) const { return bytes_.data() + offset; }

  private:
    std::span<const std::uint8_t> bytes_;
};
