#include "tk/text/tk_wipe.h"

#include <string.h>

void tk_wipe(std::string& secret) noexcept {
    // The capacity, not the size: characters of an earlier, longer value may remain.
    secret.resize(secret.capacity());
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

void tk_wipe(std::u16string& secret) noexcept {
    secret.resize(secret.capacity());
    explicit_bzero(secret.data(), secret.size() * sizeof(char16_t));
    secret.clear();
}
