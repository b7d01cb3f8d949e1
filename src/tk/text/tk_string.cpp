#include "tk/text/tk_string.h"

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

template <class C>
std::basic_string_view<C> trimmed_view(std::basic_string_view<C> text) {
    const size_t first = text.find_first_not_of(C(' '));
    if (first == std::basic_string_view<C>::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(C(' '));
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string tk_trim(std::string_view text) {
    return std::string(trimmed_view(text));
}

std::u16string tk_trim(std::u16string_view text) {
    const size_t last = text.find_last_not_of(u' ');
    if (last == std::u16string_view::npos) {
        if (!text.empty()) {
            TK_TRACE(1, "Special processing for all-spaces-string");
        }
        return {};
    }
    return std::u16string(trimmed_view(text.substr(0, last + 1)));
}

std::u16string tk_trim_leading(std::u16string_view text) {
    const size_t first = text.find_first_not_of(u' ');
    return first == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(text.substr(first));
}

std::u16string tk_trim_trailing(std::u16string_view text) {
    const size_t last = text.find_last_not_of(u' ');
    return last == std::u16string_view::npos ? std::u16string()
                                             : std::u16string(text.substr(0, last + 1));
}

std::u16string tk_wstring::to_upper(std::u16string_view text) {
    std::u16string upper(text);
    TK_WTRACE(1, u"tk_wstring::to_upper(%s)", upper.c_str());
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return upper;
}

void tk_hex_dump(const unsigned char* bytes, std::size_t count, char* out) {
    if (out == nullptr) {
        throw tk_mail_assertion("tk_utils", 661);
    }
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 0x0F];
    }
    *out = '\0';
}
