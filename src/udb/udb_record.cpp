#include "udb/udb_record.h"

#include <utility>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"

namespace {

const std::u16string& empty_name() {
    static const std::u16string empty;
    return empty;
}

}  // namespace

udb_field::udb_field() {
    TK_TRACE(1, "udb_field::empty ctor");
}

udb_field::udb_field(std::u16string name, std::uint32_t size, const ole_variant& value,
                     bool b_not_null, bool b_identity)
    : udb_field(std::make_shared<const std::u16string>(std::move(name)), size, ole_variant(value),
                b_not_null, b_identity) {}

udb_field::udb_field(std::shared_ptr<const std::u16string> name, std::uint32_t size,
                     ole_variant value, bool b_not_null, bool b_identity)
    : ole_variant(std::move(value)),
      name_(std::move(name)),
      size_(size),
      b_not_null_(b_not_null),
      b_identity_(b_identity) {
    TK_TRACE(1, "udb_field::ctor #2");
    TK_WTRACE(1, u"name=%s, size=%d", this->name().c_str(), static_cast<int>(size_));
}

udb_field::~udb_field() = default;

VARTYPE udb_field::get_vartype() const {
    return vartype();
}

const std::u16string& udb_field::name() const noexcept {
    return name_ != nullptr ? *name_ : empty_name();
}

void udb_field::set_column(std::shared_ptr<const std::u16string> name, std::uint32_t size,
                           bool b_not_null, bool b_identity) noexcept {
    name_ = std::move(name);
    size_ = size;
    b_not_null_ = b_not_null;
    b_identity_ = b_identity;
}

udb_record::~udb_record() = default;

void udb_record::add(std::unique_ptr<udb_field> field) {
    if (field == nullptr) {
        throw tk_mail_assertion("udb_rec", __LINE__);
    }
    fields_.push_back(std::move(field));
}

udb_field& udb_record::find_field(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_schema::find_field(%s)", std::u16string(name).c_str());
    for (const auto& field : fields_) {
        if (udb_equal_ignore_case(field->name(), name)) {
            return *field;
        }
    }
    throw tk_mail_assertion("udb_rec", 67);
}
