// Finding a GUID such as "{6B29FC40-CA47-1067-B31D-00DD010662DA}" after the word "guid".
#include "ole/ole_guid_extractor.h"

#include <utility>

#include "tk/tk_trace_log.h"

ole_guid_extractor::ole_guid_extractor(std::u16string text) : text_(std::move(text)) {
    TK_WTRACE(1, u"ole_guid_extractor::ctor(%s)", text_.c_str());
    if (text_.size() < 45) {
        return;
    }
    const std::size_t lower = text_.find(u"guid");
    std::size_t found = lower;
    if (found == std::u16string::npos) {
        const std::size_t upper = text_.find(u"GUID");
        TK_TRACE(1, "Locating 'guid' (%d : %d)", -1,
                 upper == std::u16string::npos ? -1 : static_cast<int>(upper));
        found = upper;
    } else {
        TK_TRACE(1, "Locating 'guid' (%d : %d)", static_cast<int>(lower), -1);
    }
    if (found == std::u16string::npos) {
        return;
    }
    const std::size_t brace = text_.find(u'{', found + 4);
    if (brace != std::u16string::npos) {
        position_ = brace;
        found_ = true;
    }
}

std::u16string ole_guid_extractor::get_guid() const {
    if (!found_) {
        return std::u16string();
    }
    return text_.substr(position_, 38);
}

std::u16string ole_guid_extractor::get_guid_digits() const {
    if (!found_) {
        return std::u16string();
    }
    std::u16string digits;
    digits.reserve(32);
    static constexpr std::size_t offsets[] = {1, 10, 15, 20, 25};
    static constexpr std::size_t lengths[] = {8, 4, 4, 4, 12};
    for (int i = 0; i < 5; ++i) {
        const std::size_t start = position_ + offsets[i];
        if (start < text_.size()) {
            digits.append(text_, start, lengths[i]);
        }
    }
    return digits;
}
