#include "tk/text/tk_code_page.h"

#include <langinfo.h>
#include <unicode/ucnv.h>

#include <cstring>

#include "tk/text/tk_utf.h"

namespace {

// One converter per thread, reopened only when the locale's character set changes, so that a
// conversion costs no converter set-up. UTF-8 goes through the faster direct UTF-8 routines.
class locale_converter {
  public:
    ~locale_converter() { close(); }

    // Null when the locale's character set is UTF-8.
    UConverter* get() {
        const char* charset = nl_langinfo(CODESET);
        if (charset == nullptr) {
            charset = "";
        }
        if (!opened_ || charset_ != charset) {
            reopen(charset);
        }
        return converter_;
    }

  private:
    void close() noexcept {
        if (converter_ != nullptr) {
            ucnv_close(converter_);
            converter_ = nullptr;
        }
    }

    void reopen(const char* charset) {
        close();
        charset_ = charset;
        opened_ = true;
        if (ucnv_compareNames(charset, "UTF-8") == 0) {
            return;
        }
        UErrorCode status = U_ZERO_ERROR;
        converter_ = ucnv_open(charset, &status);
        if (U_FAILURE(status) || converter_ == nullptr) {
            // A character set ICU does not know: plain ASCII is the safe reading.
            status = U_ZERO_ERROR;
            converter_ = ucnv_open("US-ASCII", &status);
        }
        if (converter_ != nullptr) {
            status = U_ZERO_ERROR;
            ucnv_setSubstChars(converter_, "?", 1, &status);
        }
    }

    std::string charset_;
    UConverter* converter_ = nullptr;
    bool opened_ = false;
};

locale_converter& thread_converter() {
    thread_local locale_converter converter;
    return converter;
}

}  // namespace

std::string tk_wide_to_ansi(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    UConverter* converter = thread_converter().get();
    if (converter == nullptr) {
        return tk_utf16_to_utf8(text);
    }
    std::string out(text.size() * static_cast<size_t>(ucnv_getMaxCharSize(converter)) + 1, '\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()), text.data(),
                            static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // Stateful character sets add shift sequences: retry with the size asked for.
            out.assign(static_cast<size_t>(length) + 1, '\0');
            continue;
        }
        if (U_FAILURE(status)) {
            return {};
        }
        out.resize(static_cast<size_t>(length));
        return out;
    }
}

std::u16string tk_ansi_to_wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    UConverter* converter = thread_converter().get();
    if (converter == nullptr) {
        return tk_utf8_to_utf16(text);
    }
    // Every byte gives at most two UTF-16 units (a character outside the BMP).
    std::u16string out(text.size() * 2 + 1, u'\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), text.data(),
                          static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<size_t>(length) + 1, u'\0');
            continue;
        }
        if (U_FAILURE(status)) {
            return {};
        }
        out.resize(static_cast<size_t>(length));
        return out;
    }
}
