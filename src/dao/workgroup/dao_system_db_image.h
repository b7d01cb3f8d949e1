#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The two Jet system databases the program carries and installs as the engine's system
// database when no workgroup file is configured: one for the engines that read Jet 4
// (version keys 0 and 3) and one for the Jet 3 engine (key 1).
//
// Each is kept in read-only data as Access's tools keep such a resource: a 32-bit length,
// four zero bytes, then the file's bytes.
enum class dao_system_db_kind { jet4, jet3 };

inline constexpr std::size_t dao_jet4_system_db_size = 143360;  // 35 pages of 4096 bytes
inline constexpr std::size_t dao_jet3_system_db_size = 131072;  // 64 pages of 2048 bytes

// The stored form: length, four zero bytes, file.
std::span<const std::uint8_t> dao_system_db_resource(dao_system_db_kind kind) noexcept;
// The file's bytes alone.
std::span<const std::uint8_t> dao_system_db_file(dao_system_db_kind kind) noexcept;
