// Salted PBKDF2 hashes through OpenSSL, and wiping secrets from memory.
#include "engine/db2lite_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace db2lite_password {

namespace {

constexpr int salt_bytes = 16;
constexpr int key_bytes = 32;

std::string derive(std::string_view password, const std::string& salt, int iterations) {
    std::string key(key_bytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), key_bytes,
                          reinterpret_cast<unsigned char*>(key.data())) != 1) {
        throw std::runtime_error("password hashing failed");
    }
    return key;
}

}  // namespace

db2lite_password_hash make(std::string_view password, int iterations) {
    db2lite_password_hash result;
    result.iterations = iterations < minimum_iterations ? minimum_iterations : iterations;
    result.salt.assign(salt_bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(result.salt.data()), salt_bytes) != 1) {
        throw std::runtime_error("no random bytes for a password salt");
    }
    result.hash = derive(password, result.salt, result.iterations);
    return result;
}

bool matches(std::string_view password, const db2lite_password_hash& stored) {
    if (stored.iterations <= 0 || stored.hash.size() != key_bytes) {
        return false;
    }
    std::string key = derive(password, stored.salt, stored.iterations);
    const bool equal = CRYPTO_memcmp(key.data(), stored.hash.data(), key_bytes) == 0;
    wipe(key);
    return equal;
}

void wipe(std::string& secret) {
    if (!secret.empty()) {
        OPENSSL_cleanse(secret.data(), secret.size());
    }
    secret.clear();
}

}  // namespace db2lite_password
