// .accdb files encrypted with their password (Office encryption): the corpus's two real
// ones, and files this test encrypts itself, as the published description of the format
// says Access does, for the kinds the corpus lacks (RC4 with a 40-bit key, "standard" AES
// through CryptoAPI, agile encryption with SHA-1 and AES-128). Each opens with its password
// to the same values as the plain file, and refuses any other password.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <string>
#include <vector>

#include "dao/jet/crypt/jet_crypt_primitives.h"
#include "dao/jet/crypt/jet_office_encryption.h"
#include "dao/jet/format/jet_page0.h"
#include "dao/jet/format/jet_rc4.h"
#include "dao/jet/jet_engine.h"
#include "jet_test_files.h"
#include "tk/text/tk_utf.h"

namespace {

constexpr std::size_t page_size = 4096;
constexpr std::size_t header_at = 0x299;
constexpr std::uint32_t page_key_seed = 0x1A2B3C4Du;
const std::u16string password = u"Sésame 1";

using bytes = std::vector<std::uint8_t>;

void put_u16(bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(bytes& out, std::uint32_t value) {
    put_u16(out, static_cast<std::uint16_t>(value));
    put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

void append(bytes& out, std::span<const std::uint8_t> more) {
    out.insert(out.end(), more.begin(), more.end());
}

bytes utf16le(std::u16string_view text) {
    bytes out;
    for (const char16_t c : text) {
        put_u16(out, c);
    }
    return out;
}

bytes counting(std::size_t size, std::uint8_t first) {
    bytes out(size);
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = static_cast<std::uint8_t>(first + i * 7);
    }
    return out;
}

std::string base64(const bytes& data) {
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                                     static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(size));
    return out;
}

std::array<std::uint8_t, 4> page_key(std::uint32_t page) {
    return jet_le32(page_key_seed ^ page);
}

// The plain file with a page key in page 0, the encryption header after 0x299, and every
// other page run through encrypt_page.
template <class Encrypt>
bytes encrypted_copy(bytes file, const bytes& header, Encrypt encrypt_page) {
    const std::span<std::uint8_t> masked(file.data() + jet_page0::masked_offset,
                                         jet_page0::masked_size(false));
    jet_rc4_apply(jet_page0::mask_key, masked);
    const auto key = jet_le32(page_key_seed);
    std::copy(key.begin(), key.end(), file.begin() + jet_page0::encoding_key_offset);
    jet_rc4_apply(jet_page0::mask_key, masked);
    bytes length;
    put_u16(length, static_cast<std::uint16_t>(header.size()));
    std::copy(length.begin(), length.end(), file.begin() + header_at);
    std::copy(header.begin(), header.end(), file.begin() + header_at + 2);
    for (std::uint32_t page = 1; page < file.size() / page_size; ++page) {
        encrypt_page(page, std::span<std::uint8_t>(file.data() + page * page_size, page_size));
    }
    return file;
}

// RC4 through CryptoAPI, SHA-1, a key of key_bits.
bytes rc4_cryptoapi_copy(const bytes& plain, std::uint32_t key_bits) {
    const bytes salt = counting(16, 3);
    const bytes base = jet_hash_of(jet_sha1(), {salt, utf16le(password)});
    const auto key_of = [&](std::span<const std::uint8_t> block) {
        bytes key = jet_fit(jet_hash_of(jet_sha1(), {base, block}), key_bits / 8);
        return key_bits == 40 ? jet_fit(key, 16) : key;
    };
    const bytes verifier = counting(16, 91);
    bytes check = verifier;
    append(check, jet_hash_of(jet_sha1(), {verifier}));
    EXPECT_TRUE(jet_rc4(key_of(jet_le32(0)), check));
    bytes header;
    put_u16(header, 4);
    put_u16(header, 2);
    put_u32(header, 0x0C);
    const bytes provider =
        utf16le(std::u16string(u"Microsoft Enhanced Cryptographic Provider v1.0") + u'\0');
    put_u32(header, static_cast<std::uint32_t>(32 + provider.size()));
    for (const std::uint32_t word : {0x0Cu, 0u, 0x6801u, 0x8004u, key_bits, 1u, 0u, 0u}) {
        put_u32(header, word);
    }
    append(header, provider);
    put_u32(header, 16);
    append(header, salt);
    append(header, std::span<const std::uint8_t>(check).first(16));
    put_u32(header, 20);
    append(header, std::span<const std::uint8_t>(check).subspan(16));
    return encrypted_copy(plain, header, [&](std::uint32_t page, std::span<std::uint8_t> data) {
        EXPECT_TRUE(jet_rc4(key_of(page_key(page)), data));
    });
}

// "Standard" encryption: AES through CryptoAPI, ECB with a key per page.
bytes standard_copy(const bytes& plain, std::uint32_t key_bits) {
    const bytes salt = counting(16, 9);
    bytes spun = jet_hash_of(jet_sha1(), {salt, utf16le(password)});
    for (std::uint32_t i = 0; i < 50000; ++i) {
        spun = jet_hash_of(jet_sha1(), {jet_le32(i), spun});
    }
    const auto key_of = [&](std::span<const std::uint8_t> block) {
        const bytes final_hash = jet_hash_of(jet_sha1(), {spun, block});
        bytes inner(64, 0x36);
        bytes outer(64, 0x5C);
        for (std::size_t i = 0; i < final_hash.size(); ++i) {
            inner[i] ^= final_hash[i];
            outer[i] ^= final_hash[i];
        }
        bytes key = jet_hash_of(jet_sha1(), {inner});
        append(key, jet_hash_of(jet_sha1(), {outer}));
        return jet_fit(key, key_bits / 8);
    };
    const bytes verifier = counting(16, 45);
    bytes encrypted_verifier = verifier;
    bytes encrypted_hash = jet_fit(jet_hash_of(jet_sha1(), {verifier}), 32);
    EXPECT_TRUE(jet_aes_ecb_encrypt_in_place(key_of(jet_le32(0)), encrypted_verifier));
    EXPECT_TRUE(jet_aes_ecb_encrypt_in_place(key_of(jet_le32(0)), encrypted_hash));
    bytes header;
    put_u16(header, 4);
    put_u16(header, 2);
    put_u32(header, 0x24);
    const bytes provider =
        utf16le(std::u16string(u"Microsoft Enhanced RSA and AES Cryptographic Provider") + u'\0');
    put_u32(header, static_cast<std::uint32_t>(32 + provider.size()));
    const std::uint32_t algorithm = 0x660E + (key_bits - 128) / 64;
    for (const std::uint32_t word : {0x24u, 0u, algorithm, 0x8004u, key_bits, 0x18u, 0u, 0u}) {
        put_u32(header, word);
    }
    append(header, provider);
    put_u32(header, 16);
    append(header, salt);
    append(header, encrypted_verifier);
    put_u32(header, 20);
    append(header, encrypted_hash);
    return encrypted_copy(plain, header, [&](std::uint32_t page, std::span<std::uint8_t> data) {
        EXPECT_TRUE(jet_aes_ecb_encrypt_in_place(key_of(page_key(page)), data));
    });
}

// Agile encryption: AES-CBC with a key of key_bits, the hash named, spin_count spins.
bytes agile_copy(const bytes& plain, const char* hash_name, std::size_t key_bits,
                 std::uint32_t spin_count) {
    const jet_hash& hash = *jet_find_hash(hash_name);
    const bytes data_salt = counting(16, 5);
    const bytes password_salt = counting(16, 77);
    const bytes data_key = counting(key_bits / 8, 201);
    bytes spun = jet_hash_of(hash, {password_salt, utf16le(password)});
    for (std::uint32_t i = 0; i < spin_count; ++i) {
        spun = jet_hash_of(hash, {jet_le32(i), spun});
    }
    const auto key_of = [&](std::array<std::uint8_t, 8> block) {
        return jet_fit(jet_hash_of(hash, {spun, block}), key_bits / 8, 0x36);
    };
    const bytes verifier = counting(16, 13);
    const bytes verifier_hash = jet_hash_of(hash, {verifier});
    const auto encrypt = [&](const bytes& key, const bytes& data) {
        return *jet_aes_cbc_encrypt(key, password_salt,
                                    jet_fit(data, (data.size() + 15) / 16 * 16));
    };
    const bytes input = encrypt(key_of({0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79}), verifier);
    const bytes value =
        encrypt(key_of({0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e}), verifier_hash);
    const bytes key_value =
        encrypt(key_of({0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6}), data_key);
    const std::string common = "blockSize=\"16\" keyBits=\"" + std::to_string(key_bits) +
                               "\" hashSize=\"" + std::to_string(jet_hash_size(hash)) +
                               "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" "
                               "hashAlgorithm=\"" +
                               hash_name + "\" saltSize=\"16\" ";
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<keyData " +
        common + "saltValue=\"" + base64(data_salt) +
        "\"/><keyEncryptors>"
        "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<p:encryptedKey spinCount=\"" +
        std::to_string(spin_count) + "\" " + common + "saltValue=\"" + base64(password_salt) +
        "\" encryptedVerifierHashInput=\"" + base64(input) + "\" encryptedVerifierHashValue=\"" +
        base64(value) + "\" encryptedKeyValue=\"" + base64(key_value) +
        "\"/></keyEncryptor></keyEncryptors></encryption>";
    bytes header;
    put_u16(header, 4);
    put_u16(header, 4);
    put_u32(header, 0x40);
    header.insert(header.end(), xml.begin(), xml.end());
    return encrypted_copy(plain, header, [&](std::uint32_t page, std::span<std::uint8_t> data) {
        const bytes iv = jet_fit(jet_hash_of(hash, {data_salt, page_key(page)}), 16);
        const bytes sealed = *jet_aes_cbc_encrypt(data_key, iv, bytes(data.begin(), data.end()));
        std::copy(sealed.begin(), sealed.end(), data.begin());
    });
}

// Every value of every local table, or the number of the error that stopped the reading.
// The system tables differ between the real files (Access stamps them as it saves); the
// files encrypted here keep them too.
std::vector<std::string> every_value(const std::string& path, std::u16string_view secret,
                                     bool system_tables = true) {
    auto engine = jet_engine::create(3);
    std::vector<std::string> values;
    try {
        auto database = engine->open_database(path, false, true, u";pwd=" + std::u16string(secret));
        for (const auto& table : database->tabledefs()) {
            if (table->is_linked() ||
                (!system_tables && (table->attributes() & jet_table_attribute::system) != 0)) {
                continue;
            }
            values.push_back(tk_utf16_to_utf8(table->name()));
            auto rows = database->open_recordset(table->name());
            for (; !rows->eof(); rows->move_next()) {
                for (std::size_t i = 0; i < rows->field_count(); ++i) {
                    values.push_back(rows->value(i).to_string());
                }
            }
        }
    } catch (const jet_exception& e) {
        return {"error " + std::to_string(e.number())};
    }
    return values;
}

const std::string plain_file = "mdb-reader/password/V2010_no-password.accdb";

TEST(jet_office_encryption, the_corpus_files_open_with_their_password_to_the_plain_values) {
    const std::vector<std::string> plain = every_value(corpus_fixture(plain_file), u"", false);
    ASSERT_EQ(plain, (std::vector<std::string>{"Table1", "1", "One", "2", "Two", "3", "Three"}));
    for (const char* name : {"mdb-reader/encryption/office-agile-4.2.accdb",
                             "mdb-reader/encryption/office-agile-4.4.accdb"}) {
        EXPECT_EQ(every_value(corpus_fixture(name), u"password", false), plain) << name;
        for (const std::u16string_view wrong : {u"", u"Password", u"password "}) {
            EXPECT_EQ(every_value(corpus_fixture(name), wrong),
                      (std::vector<std::string>{"error 3031"}))
                << name;
        }
    }
}

TEST(jet_office_encryption, files_encrypted_here_in_each_kind_open_to_the_plain_values) {
    const bytes plain_bytes = read_bytes(corpus_fixture(plain_file));
    const std::vector<std::string> plain = every_value(corpus_fixture(plain_file), u"");
    const struct {
        const char* kind;
        bytes file;
    } cases[] = {
        {"RC4, 40-bit key", rc4_cryptoapi_copy(plain_bytes, 40)},
        {"RC4, 128-bit key", rc4_cryptoapi_copy(plain_bytes, 128)},
        {"standard, AES-128", standard_copy(plain_bytes, 128)},
        {"standard, AES-256", standard_copy(plain_bytes, 256)},
        {"agile, SHA-1, AES-128", agile_copy(plain_bytes, "SHA1", 128, 1000)},
        {"agile, SHA-512, AES-256", agile_copy(plain_bytes, "SHA512", 256, 1000)},
        {"agile, SHA-256, AES-192", agile_copy(plain_bytes, "SHA256", 192, 10)},
    };
    for (const auto& c : cases) {
        const scratch_file file(c.file);
        EXPECT_EQ(every_value(file.path(), password), plain) << c.kind;
        EXPECT_EQ(every_value(file.path(), u"Sésame 2"), (std::vector<std::string>{"error 3031"}))
            << c.kind;
    }
}

// Headers that cannot be read, or of a kind not read, are refused as such: never taken for
// a wrong password, never read past.
TEST(jet_office_encryption, damaged_and_unsupported_headers_are_refused_with_what_they_are) {
    const bytes page0 = [] {
        bytes file = read_bytes(corpus_fixture("mdb-reader/encryption/office-agile-4.2.accdb"));
        file.resize(page_size);
        jet_rc4_apply(jet_page0::mask_key,
                      std::span<std::uint8_t>(file.data() + jet_page0::masked_offset,
                                              jet_page0::masked_size(false)));
        return file;
    }();
    const auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> values) {
        bytes changed = page0;
        std::copy(values.begin(), values.end(), changed.begin() + static_cast<std::ptrdiff_t>(at));
        return changed;
    };
    const std::size_t header = header_at + 2;
    const struct {
        const char* what;
        bytes page;
        jet_office_outcome outcome;
        const char* detail;
    } cases[] = {
        {"header longer than the page", with(header_at, {0xFF, 0xFF}), jet_office_outcome::damaged,
         "runs past"},
        {"standard encryption with RC4's cipher", with(header + 4, {0x24}),
         jet_office_outcome::unsupported, "cipher"},
        {"extensible encryption", with(header + 2, {3}), jet_office_outcome::unsupported,
         "version 4.3"},
        {"a header size past the end", with(header + 8, {0xFF, 0xFF}), jet_office_outcome::damaged,
         "cut short"},
        {"a salt of another size", with(header + 12 + 126, {8}), jet_office_outcome::damaged,
         "verifier"},
        {"an AES cipher id", with(header + 12 + 8, {0x10, 0x66}), jet_office_outcome::unsupported,
         "cipher"},
    };
    for (const auto& c : cases) {
        const jet_office_opening opening = jet_open_office_encryption(c.page, u"password");
        EXPECT_EQ(opening.outcome, c.outcome) << c.what << ": " << opening.detail;
        EXPECT_NE(opening.detail.find(c.detail), std::string::npos)
            << c.what << ": " << opening.detail;
        EXPECT_EQ(opening.cipher, nullptr);
    }
    EXPECT_EQ(jet_open_office_encryption(page0, u"password").outcome, jet_office_outcome::opened);
}

}  // namespace
