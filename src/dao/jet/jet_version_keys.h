#pragma once

// The DAO version keys an Access engine is loaded by. Profiles and the settings store hold
// these numbers, so they keep their values.
inline constexpr int jet_version_dao36 = 0;        // DAO 3.6: Jet 3 and Jet 4 .mdb
inline constexpr int jet_version_dao35 = 1;        // DAO 3.5: Jet 3 .mdb only
inline constexpr int jet_version_all_formats = 3;  // every format, .accdb included
