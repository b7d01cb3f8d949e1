#include "dao/dao_bstr.h"

#include "dao/dao_engine.h"
#include "ole/ole_code_page.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

void require_engine(int line) {
    if (!dao_engine::exists()) {
        throw tk_mail_assertion("dao_engi", line);
    }
}

}  // namespace

dao_bstr::dao_bstr(const std::string& text) {
    TK_TRACE(1, "dao_bstr(string)");
    require_engine(__LINE__);
    text_ = ole_widen(text);
}

dao_bstr::dao_bstr(std::u16string text) : text_(std::move(text)) {
    TK_TRACE(1, "dao_bstr(wstring)");
    require_engine(__LINE__);
}

dao_bstr::operator const std::u16string&() const {
    TK_TRACE(1, "dao_bstr::operator BSTR");
    require_engine(__LINE__);
    return text_;
}

const std::u16string& dao_bstr::wide() const {
    require_engine(__LINE__);
    return text_;
}

std::string dao_bstr::narrow() const {
    require_engine(__LINE__);
    return ole_narrow(text_);
}
