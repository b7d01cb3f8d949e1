#include "ole/ole_code_page.h"

#include "tk/text/tk_code_page.h"

namespace {

template <class Char>
std::basic_string_view<Char> up_to_zero(std::basic_string_view<Char> text) {
    const auto zero = text.find(Char(0));
    return zero == std::basic_string_view<Char>::npos ? text : text.substr(0, zero);
}

}  // namespace

std::string ole_narrow(std::u16string_view text) {
    return tk_wide_to_ansi(up_to_zero(text));
}

std::u16string ole_widen(std::string_view text) {
    return tk_ansi_to_wide(up_to_zero(text));
}
