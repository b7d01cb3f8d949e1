#include "common/common_acc_converter_impl.h"

#include "common/common_dao_loader.h"
#include "dao/dao_database.h"
#include "dao/dao_engine.h"
#include "tk/text/tk_string.h"
#include "tk/text/tk_wipe.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

acc_converter_impl::~acc_converter_impl() {
    tk_wipe(db_password_);
    tk_wipe(ugl_password_);
}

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

void acc_converter_impl::apply_security(dao_engine& engine) const {
    if (!ugl_file_.empty() && !ugl_user_.empty()) {
        engine.set_ugl_info(ugl_file_, ugl_user_, ugl_password_);
    } else {
        TK_TRACE(2, "UGL info NOT found");
        engine.set_anonymous_sys_db();
    }
}

void acc_converter_impl::check_acc_base(const std::u16string& source,
                                        const std::u16string& db_password) const {
    TK_TRACE(2, "acc_converter_impl::check_acc_base");
    if (source.empty()) {
        throw tk_mail_assertion("../common/acc_conv", 19);
    }
    dao_engine engine;
    require_dao_version(engine);
    apply_security(engine);
    engine.open_db(source, open_check, db_password).reset();
}

bool acc_converter_impl::test_query(const std::u16string& source, const std::u16string& sql) const {
    dao_engine engine;
    if (!load_dao_version(engine)) {
        return false;
    }
    engine.set_ugl_info(ugl_file_, ugl_user_, ugl_password_);
    const std::unique_ptr<dao_database> database = engine.open_db(source, open_check, db_password_);
    return database->test_query(sql);
}
