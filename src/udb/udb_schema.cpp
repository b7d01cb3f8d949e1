#include "udb/udb_schema.h"

#include <utility>

#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"
#include "udb/udb_record.h"

namespace {

void trace_descriptor(const t_ftd& field) {
    TK_WTRACE(1, u"Got field '%s', vartype=%d, size=%d, b_not_null=%d", field.name.c_str(),
              static_cast<int>(field.vartype), static_cast<int>(field.size),
              field.b_not_null ? 1 : 0);
}

bool size_test(const t_ftd& source, const t_ftd& destination) {
    return destination.size == 0 || destination.size >= source.size;
}

}  // namespace

t_ftd::t_ftd(std::uint32_t size_, std::u16string name_, VARTYPE vartype_, bool b_not_null_,
             bool b_identity_, ole_variant def_value_, std::int32_t type_detail_)
    : size(size_),
      name(std::move(name_)),
      vartype(vartype_),
      b_identity(b_identity_),
      b_not_null(b_not_null_),
      def_value(std::move(def_value_)),
      type_detail(type_detail_) {
    trace_descriptor(*this);
}

t_ftd::t_ftd(const udb_field& source, const ole_variant& def_value_, std::int32_t type_detail_)
    : size(source.size()),
      name(source.name()),
      vartype(source.get_vartype()),
      b_identity(source.b_identity()),
      b_not_null(source.b_not_null()),
      def_value(def_value_),
      type_detail(type_detail_) {
    trace_descriptor(*this);
}

bool t_ftd::is_numeric_type(VARTYPE type) noexcept {
    switch (type) {
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_CY:
        case VT_BOOL:
        case VT_DECIMAL:
        case VT_I1:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_I8:
        case VT_UI8:
            return true;
        default:
            return false;
    }
}

bool t_ftd::is_binary_type(VARTYPE type) noexcept {
    return type == VT_BLOB || type == VT_BLOB_OBJECT || type == VT_UI1_ARRAY;
}

bool t_ftd::is_string_type(VARTYPE type) noexcept {
    return type == VT_BSTR || type == VT_LPSTR || type == VT_LPWSTR;
}

bool t_ftd::operator==(const t_ftd& other) const {
    TK_TRACE(1, "t_ftd::operator ==");
    if ((vartype == VT_DECIMAL && other.vartype == VT_CY) ||
        (vartype == VT_CY && other.vartype == VT_DECIMAL)) {
        return true;
    }
    if (vartype != other.vartype) {
        return false;
    }
    if (vartype == VT_BSTR) {
        return size == other.size;
    }
    return true;
}

bool t_ftd::conform_to(const t_ftd& destination) const {
    TK_TRACE(1, "t_ftd::conform_to");
    if (*this == destination) {
        return true;
    }
    const VARTYPE target = destination.vartype;
    if (is_numeric_type(target) || target == VT_INT || target == VT_UINT) {
        return is_numeric();
    }
    if (target == VT_DATE) {
        return vartype == VT_DATE || (vartype == VT_BSTR && size == 19);
    }
    if (is_string_type(target)) {
        if (is_string_type(vartype)) {
            return size_test(*this, destination);
        }
        return !is_binary();
    }
    if (is_binary_type(target)) {
        if (is_string_type(vartype) || is_binary()) {
            return size_test(*this, destination);
        }
        return true;
    }
    return false;
}

udb_schema::udb_schema(udb_schema&& other) noexcept
    : fields_(std::move(other.fields_)), owns_(other.owns_) {
    other.fields_.clear();
}

udb_schema& udb_schema::operator=(udb_schema&& other) noexcept {
    if (this != &other) {
        release();
        fields_ = std::move(other.fields_);
        owns_ = other.owns_;
        other.fields_.clear();
    }
    return *this;
}

udb_schema::~udb_schema() {
    release();
}

void udb_schema::release() noexcept {
    if (owns_) {
        for (t_ftd* field : fields_) {
            delete field;
        }
    }
    fields_.clear();
}

void udb_schema::push_back(t_ftd* field) {
    if (field == nullptr) {
        throw tk_mail_assertion("udb_sche", __LINE__);
    }
    fields_.push_back(field);
}

void udb_schema::add(std::unique_ptr<t_ftd> field) {
    if (!owns_ || field == nullptr) {
        throw tk_mail_assertion("udb_sche", __LINE__);
    }
    fields_.reserve(fields_.size() + 1);
    fields_.push_back(field.release());
}

void udb_schema::add(const t_ftd& field) {
    add(std::make_unique<t_ftd>(field));
}

t_ftd& udb_schema::find_field(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_schema::find_field(%s)", std::u16string(name).c_str());
    for (t_ftd* field : fields_) {
        if (udb_equal_ignore_case(field->name, name)) {
            return *field;
        }
    }
    throw tk_mail_assertion("udb_sche", 292);
}

bool udb_schema::has_field(std::u16string_view name) const {
    TK_WTRACE(1, u"udb_schema::find_field(%s)", std::u16string(name).c_str());
    for (const t_ftd* field : fields_) {
        TK_WTRACE(1, u"Processing %s", field->name.c_str());
        if (udb_equal_ignore_case(field->name, name)) {
            return true;
        }
    }
    return false;
}

bool udb_schema::conform_to(const udb_schema& destination) const {
    TK_TRACE(1, "udb_schema::conform_to");
    if (size() != destination.size()) {
        TK_TRACE(2, "Tables are not conformed: src_size=%d, dest_size=%d", static_cast<int>(size()),
                 static_cast<int>(destination.size()));
        return false;
    }
    for (std::size_t i = 0; i < size(); ++i) {
        const t_ftd& source = *fields_[i];
        const t_ftd& target = destination[i];
        if (!source.conform_to(target)) {
            TK_TRACE(2,
                     "Column #%d doesn't conform (src_vt=%d, src_size=%d, dest_vt=%d, "
                     "dest_size=%d)",
                     static_cast<int>(i + 1), static_cast<int>(source.vartype),
                     static_cast<int>(source.size), static_cast<int>(target.vartype),
                     static_cast<int>(target.size));
            return false;
        }
    }
    return true;
}
