#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// RC4, which Jet uses to mask the header of page 0 (not for secrecy: the key is fixed).
void jet_rc4_apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) noexcept;
