#include "dao/dao_engine.h"

#include "dao/dao_database.h"
#include "dao/dao_exception.h"
#include "dao/jet/jet_engine.h"
#include "dao/jet/jet_password.h"
#include "dao/workgroup/dao_system_db_image.h"
#include "ole/ole_code_page.h"
#include "tk/tk_trace_log.h"

dao_engine::dao_engine() {
    TK_TRACE(2, "dao_engine::ctor");
}

dao_engine::~dao_engine() {
    TK_TRACE(2, "dao_engine::dtor");
    uninitialize();
    has_workspace_ = false;
    // generator_ ends after this body and removes the system database file.
}

void dao_engine::uninitialize() noexcept {
    if (version_key_ != version_none || engine_) {
        TK_TRACE(2, "dao_engine::uninitialize");
    }
    engine_.reset();
    version_key_ = version_none;
}

bool dao_engine::set_version_if(int version_key) {
    TK_TRACE(2, "dao_engine::set_version_if(%d)", version_key);
    if (version_key != jet_version_dao36 && version_key != jet_version_dao35 &&
        version_key != jet_version_all_formats) {
        throw tk_mail_assertion("dao_engi", __LINE__);
    }
    uninitialize();
    engine_ = jet_engine::create(version_key);
    if (!engine_) {
        TK_TRACE(1, "Failed to create ClassFactory");
        return false;
    }
    version_key_ = version_key;
    return true;
}

void dao_engine::set_ugl_info(const std::u16string& workgroup_path, const std::u16string& user_name,
                              const std::u16string& password) {
    TK_WTRACE(2, u"dao_engine::set_ugl_info(%s,%s,%s)", workgroup_path.c_str(), user_name.c_str(),
              password.empty() ? u"" : u"***");
    if (has_workspace_) {
        throw tk_mail_assertion("dao_engi", __LINE__);
    }
    if (workgroup_path.empty() || user_name.empty()) {
        return;
    }
    if (!engine_) {
        throw tk_mail_assertion("dao_engi", __LINE__);
    }
    dao_call([&] {
        engine_->set_system_db(ole_narrow(workgroup_path));
        engine_->create_workspace(u"New Workspace", user_name, password);
    });
    has_workspace_ = true;
}

void dao_engine::set_anonymous_sys_db() {
    TK_TRACE(2, "dao_engine::set_anonymous_sys_db");
    if (!engine_) {
        throw tk_mail_assertion("dao_engi", __LINE__);
    }
    try {
        const auto image =
            dao_system_db_file(version_key_ == jet_version_dao35 ? dao_system_db_kind::jet3
                                                                 : dao_system_db_kind::jet4);
        generator_.do_generate(image.size(), image.data());
        dao_call([&] { engine_->set_system_db(generator_.generated_name()); });
    } catch (const tk_exception& e) {
        TK_TRACE(2, "Error: %s", e.message().c_str());
    }
}

std::unique_ptr<dao_database> dao_engine::open_db(const std::u16string& path, std::int32_t mode,
                                                  const std::u16string& password) {
    TK_WTRACE(2, u"dao_engine::open_db(%s, mode=%d)", path.c_str(), static_cast<int>(mode));
    if (version_key_ == version_none || !engine_) {
        throw tk_mail_assertion("dao_engi", __LINE__);
    }
    // Quoted: a password with ';' or braces in it is still the one password.
    const std::u16string connect =
        password.empty() ? std::u16string() : jet_password_connect(password);
    TK_TRACE(1, "Open database using DAO engine");
    std::unique_ptr<jet_database> database = dao_call([&] {
        return engine_->open_database(ole_narrow(path), (mode & mode_exclusive) != 0,
                                      (mode & mode_read_only) != 0, connect);
    });
    TK_TRACE(1, "Right after OpenDatabase call");
    if (!database) {
        throw tk_exception(tk_exception::level_fatal);
    }
    return std::make_unique<dao_database>(path, std::move(database), mode);
}

void dao_engine::record_error(std::int32_t number, const std::string& description) {
    if (!engine_) {
        return;
    }
    engine_->record_error(jet_error{number, description});
}
