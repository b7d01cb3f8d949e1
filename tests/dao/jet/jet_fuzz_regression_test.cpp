// Inputs the fuzz targets found that once failed, kept as cases so they stay sound.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dao/jet/format/jet_page0.h"
#include "dao/jet/jet_file_check.h"
#include "dao/jet/jet_password.h"

// Page 0 with a creation date that has no 32-bit integer part (the password's mask): the
// conversion was undefined; now the mask is what Access's own conversion gives (the lowest
// 32-bit value), and the stored password reads back under it.
TEST(jet_fuzz_regression, a_creation_date_beyond_32_bits_still_masks_the_password) {
    for (const double date : {4.16509e+35, -1e300, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()}) {
        jet_file_header header;
        header.version = jet_version::jet4;
        header.page_size = 4096;
        header.page0.assign(4096, 0);
        std::memcpy(header.page0.data() + jet_page0::creation_date_offset, &date, sizeof date);
        constexpr std::uint8_t mask[4] = {0x00, 0x00, 0x00, 0x80};
        const std::u16string password = u"password";
        for (std::size_t i = 0; i < password.size(); ++i) {
            std::uint8_t* unit = header.page0.data() + jet_page0::password_offset + 2 * i;
            unit[0] = static_cast<std::uint8_t>(password[i] & 0xFF) ^ mask[(2 * i) % 4];
            unit[1] = static_cast<std::uint8_t>(password[i] >> 8) ^ mask[(2 * i + 1) % 4];
        }
        EXPECT_EQ(jet_stored_password(header), password) << date;
        EXPECT_FALSE(jet_password_matches(header, u"Password"));
    }
}
