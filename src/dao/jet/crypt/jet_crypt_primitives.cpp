#include "dao/jet/crypt/jet_crypt_primitives.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

struct jet_hash {
    const char* name;
    const EVP_MD* (*md)();
};

namespace {

constexpr jet_hash hashes[] = {
    {"SHA1", EVP_sha1},     {"SHA-1", EVP_sha1},    {"SHA256", EVP_sha256},
    {"SHA384", EVP_sha384}, {"SHA512", EVP_sha512}, {"MD5", EVP_md5},
};

struct cipher_context_free {
    void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using cipher_context = std::unique_ptr<EVP_CIPHER_CTX, cipher_context_free>;

struct hash_context_free {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

const EVP_CIPHER* aes_cipher(std::size_t key_size, bool chained) {
    switch (key_size) {
        case 16:
            return chained ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 24:
            return chained ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case 32:
            return chained ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        default:
            return nullptr;
    }
}

// CBC with a 16-byte initial vector, or ECB without one (iv empty).
bool aes(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
         std::span<const std::uint8_t> in, std::uint8_t* out) {
    const bool chained = !iv.empty();
    const EVP_CIPHER* cipher = aes_cipher(key.size(), chained);
    if (cipher == nullptr || (chained && iv.size() != 16) || in.size() % 16 != 0) {
        return false;
    }
    const cipher_context context(EVP_CIPHER_CTX_new());
    int written = 0;
    return context != nullptr &&
           EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(),
                             chained ? iv.data() : nullptr, encrypt ? 1 : 0) == 1 &&
           EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
           EVP_CipherUpdate(context.get(), out, &written, in.data(), static_cast<int>(in.size())) ==
               1 &&
           static_cast<std::size_t>(written) == in.size();
}

// RC4 lives in OpenSSL's legacy provider, which the default library context does not load;
// a context of our own loads it beside the default one, once.
const EVP_CIPHER* rc4_cipher() {
    static const EVP_CIPHER* const cipher = [] {
        OSSL_LIB_CTX* library = OSSL_LIB_CTX_new();
        if (library == nullptr || OSSL_PROVIDER_load(library, "legacy") == nullptr ||
            OSSL_PROVIDER_load(library, "default") == nullptr) {
            return static_cast<EVP_CIPHER*>(nullptr);
        }
        return EVP_CIPHER_fetch(library, "RC4", nullptr);
    }();
    return cipher;
}

}  // namespace

const jet_hash* jet_find_hash(std::string_view name) {
    for (const jet_hash& hash : hashes) {
        if (name == hash.name) {
            return &hash;
        }
    }
    return nullptr;
}

const jet_hash& jet_sha1() {
    return hashes[0];
}

std::size_t jet_hash_size(const jet_hash& hash) {
    return static_cast<std::size_t>(EVP_MD_get_size(hash.md()));
}

jet_bytes jet_hash_of(const jet_hash& hash,
                      std::initializer_list<std::span<const std::uint8_t>> parts) {
    const std::unique_ptr<EVP_MD_CTX, hash_context_free> context(EVP_MD_CTX_new());
    jet_bytes digest(jet_hash_size(hash));
    unsigned size = 0;
    bool done = context != nullptr && EVP_DigestInit_ex(context.get(), hash.md(), nullptr) == 1;
    for (const auto part : parts) {
        done = done && EVP_DigestUpdate(context.get(), part.data(), part.size()) == 1;
    }
    if (!done || EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) {
        // Only memory running out makes a hash fail; the caller then sees a wrong key.
        return {};
    }
    digest.resize(size);
    return digest;
}

jet_bytes jet_fit(jet_bytes bytes, std::size_t size, std::uint8_t fill) {
    bytes.resize(size, fill);
    return bytes;
}

std::optional<jet_bytes> jet_aes_cbc_decrypt(std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> data) {
    jet_bytes out(data.size());
    if (iv.size() != 16 || !aes(false, key, iv, data, out.data())) {
        return std::nullopt;
    }
    return out;
}

bool jet_aes_cbc_decrypt_in_place(std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t> iv, std::span<std::uint8_t> data) {
    return iv.size() == 16 && aes(false, key, iv, data, data.data());
}

bool jet_aes_ecb_decrypt_in_place(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
    return aes(false, key, {}, data, data.data());
}

bool jet_aes_ecb_encrypt_in_place(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
    return aes(true, key, {}, data, data.data());
}

std::optional<jet_bytes> jet_aes_cbc_encrypt(std::span<const std::uint8_t> key,
                                             std::span<const std::uint8_t> iv,
                                             std::span<const std::uint8_t> data) {
    jet_bytes out(data.size());
    if (iv.size() != 16 || !aes(true, key, iv, data, out.data())) {
        return std::nullopt;
    }
    return out;
}

bool jet_rc4(std::span<const std::uint8_t> key, std::span<std::uint8_t> data) {
    const EVP_CIPHER* cipher = rc4_cipher();
    const cipher_context context(EVP_CIPHER_CTX_new());
    int written = 0;
    return cipher != nullptr && context != nullptr && !key.empty() &&
           EVP_CipherInit_ex2(context.get(), cipher, nullptr, nullptr, 1, nullptr) == 1 &&
           EVP_CIPHER_CTX_set_key_length(context.get(), static_cast<int>(key.size())) == 1 &&
           EVP_CipherInit_ex2(context.get(), nullptr, key.data(), nullptr, 1, nullptr) == 1 &&
           EVP_CipherUpdate(context.get(), data.data(), &written, data.data(),
                            static_cast<int>(data.size())) == 1 &&
           static_cast<std::size_t>(written) == data.size();
}

std::optional<jet_bytes> jet_base64_decode(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) {
        return std::nullopt;
    }
    jet_bytes out(text.size() / 4 * 3);
    const int size =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (size < 0) {
        return std::nullopt;
    }
    // The decoder counts the padding as bytes of zeros.
    std::size_t padding = 0;
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && padding < 2; --i) {
        ++padding;
    }
    out.resize(static_cast<std::size_t>(size) - padding);
    return out;
}

std::array<std::uint8_t, 4> jet_le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}
