#include "common/common_acc_converter_impl.h"

#include "tk/tk_string.h"
#include "tk/tk_trace_log.h"

void acc_converter_impl::store_ugl_settings(std::u16string_view workgroup_file,
                                            std::u16string_view user,
                                            std::u16string_view password) {
    if (tk_trace_log::passes(2)) {
        // A password never reaches the log.
        const std::u16string file(workgroup_file);
        const std::u16string name(user);
        tk_trace_log::wtrace(2, u"acc_converter_impl::store_ugl_settings(%s,%s,%s)", file.c_str(),
                             name.c_str(), password.empty() ? u"" : u"***");
    }
    ugl_file_ = tk_trim(workgroup_file);
    ugl_user_ = tk_trim(user);
    ugl_password_ = tk_trim(password);
}
