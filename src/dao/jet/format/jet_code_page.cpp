#include "dao/jet/format/jet_code_page.h"

#include <unicode/ucnv.h>

#include <cstdio>

jet_code_page::jet_code_page(std::uint16_t code_page) {
    char name[32];
    std::snprintf(name, sizeof name, "windows-%u", static_cast<unsigned>(code_page));
    UErrorCode status = U_ZERO_ERROR;
    converter_ = code_page != 0 ? ucnv_open(name, &status) : nullptr;
    if (converter_ == nullptr || U_FAILURE(status)) {
        if (converter_ != nullptr) {
            ucnv_close(converter_);
        }
        status = U_ZERO_ERROR;
        converter_ = ucnv_open("windows-1252", &status);
    }
}

jet_code_page::~jet_code_page() {
    if (converter_ != nullptr) {
        ucnv_close(converter_);
    }
}

void jet_code_page::decode(const std::uint8_t* bytes, std::size_t size, std::u16string& out) const {
    out.resize(size * 2 + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter_, out.data(), static_cast<int32_t>(out.size()),
                      reinterpret_cast<const char*>(bytes), static_cast<int32_t>(size), &status);
    if (U_FAILURE(status) || length < 0) {
        // A byte the code page cannot map: keep every byte as its Latin-1 character rather
        // than lose the value.
        out.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            out[i] = bytes[i];
        }
        return;
    }
    out.resize(static_cast<std::size_t>(length));
}
