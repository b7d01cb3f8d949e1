// Passwords are never stored: a database keeps salted hashes, and the driver and the command
// wipe a password once it has been used.
#pragma once

#include <string>
#include <string_view>

// Passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes.
struct db2lite_password_hash {
    std::string salt;  // random bytes
    std::string hash;  // derived key bytes
    int iterations = 0;
};

namespace db2lite_password {

constexpr int default_iterations = 100000;
constexpr int minimum_iterations = 1000;

db2lite_password_hash make(std::string_view password, int iterations);
bool matches(std::string_view password, const db2lite_password_hash& stored);

// Overwrites a buffer that held a password, in a way the compiler keeps.
void wipe(std::string& secret);

}  // namespace db2lite_password
