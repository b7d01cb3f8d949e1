#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

// RC4, which Jet uses to mask the header of page 0 (not for secrecy: the key is fixed) and,
// in an encoded Jet 3 or Jet 4 file, every other page under a key page 0 holds. Usable at
// compile time, where the embedded system databases are built.
constexpr void jet_rc4_apply(std::span<const std::uint8_t> key,
                             std::span<std::uint8_t> data) noexcept {
    if (key.empty()) {
        return;
    }
    std::array<std::uint8_t, 256> state{};
    for (std::size_t i = 0; i < state.size(); ++i) {
        state[i] = static_cast<std::uint8_t>(i);
    }
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
        std::swap(state[i], state[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (auto& byte : data) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + state[a]);
        std::swap(state[a], state[b]);
        byte ^= state[static_cast<std::uint8_t>(state[a] + state[b])];
    }
}
