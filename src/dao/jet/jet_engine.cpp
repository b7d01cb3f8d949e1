#include "dao/jet/jet_engine.h"

#include "dao/jet/crypt/jet_office_encryption.h"
#include "dao/jet/jet_password.h"
#include "tk/text/tk_utf.h"
#include "tk/tk_trace_log.h"

namespace {

bool is_user_row(const ole_variant& group_flag) {
    switch (group_flag.vartype()) {
        case VT_BOOL:
            return group_flag.get_bool() == 0;
        case VT_UI1:
            return group_flag.get_ui1() == 0;
        case VT_I2:
            return group_flag.get_i2() == 0;
        case VT_I4:
            return group_flag.get_i4() == 0;
        default:
            return true;
    }
}

}  // namespace

bool jet_engine::is_known_version(int version_key) noexcept {
    return version_key == jet_version_dao36 || version_key == jet_version_dao35 ||
           version_key == jet_version_all_formats;
}

std::unique_ptr<jet_engine> jet_engine::create(int version_key) {
    if (!is_known_version(version_key)) {
        return nullptr;
    }
    return std::unique_ptr<jet_engine>(new jet_engine(version_key));
}

jet_engine::jet_engine(int version_key)
    : version_key_(version_key), errors_(std::make_shared<jet_error_list>()) {
    TK_TRACE(2, "jet_engine::jet_engine(%d)", version_key);
}

jet_engine::~jet_engine() {
    TK_TRACE(2, "jet_engine::~jet_engine");
}

bool jet_engine::reads_format(const jet_file_header& header) const noexcept {
    switch (version_key_) {
        case jet_version_dao35:
            return header.is_jet3();
        case jet_version_dao36:
            return !header.is_ace();
        default:
            return true;
    }
}

void jet_engine::set_system_db(const std::string& path) {
    TK_TRACE(2, "jet_engine::set_system_db(%s)", path.c_str());
    try {
        const jet_file_header header = jet_check_file(path, nullptr);
        if (!reads_format(header)) {
            jet_raise(errors_.get(), jet_error::workgroup_missing());
        }
    } catch (const jet_exception& e) {
        TK_TRACE(3, "System database '%s' refused: %s", path.c_str(), e.message().c_str());
        jet_raise(errors_.get(), jet_error::workgroup_missing());
    }
    system_db_ = path;
}

jet_workspace& jet_engine::create_workspace(const std::u16string& name,
                                            const std::u16string& user_name,
                                            const std::u16string& password) {
    TK_WTRACE(2, u"jet_engine::create_workspace(%s, %s)", name.c_str(), user_name.c_str());
    (void)password;
    bool known = false;
    if (system_db_.empty()) {
        known = jet_same_name(user_name, u"Admin");
    } else {
        std::unique_ptr<jet_database> workgroup;
        try {
            workgroup = std::make_unique<jet_database>(
                system_db_, jet_check_file(system_db_, nullptr), errors_);
        } catch (const jet_exception&) {
            jet_raise(errors_.get(), jet_error::workgroup_missing());
        }
        const jet_tabledef* accounts = workgroup->find_tabledef(u"MSysAccounts");
        if (accounts == nullptr) {
            jet_raise(errors_.get(), jet_error::no_accounts_table());
        }
        auto rows = workgroup->open_recordset(u"MSysAccounts");
        int name_field = -1;
        int group_field = -1;
        for (std::size_t i = 0; i < rows->fields().size(); ++i) {
            if (jet_same_name(rows->fields()[i].name(), u"Name")) {
                name_field = static_cast<int>(i);
            } else if (jet_same_name(rows->fields()[i].name(), u"FGroup")) {
                group_field = static_cast<int>(i);
            }
        }
        if (name_field < 0) {
            jet_raise(errors_.get(), jet_error::no_accounts_table());
        }
        for (; !rows->eof() && !known; rows->move_next()) {
            const ole_variant& account = rows->value(static_cast<std::size_t>(name_field));
            known = account.vartype() == VT_BSTR &&
                    jet_same_name(account.get_wstring(), user_name) &&
                    (group_field < 0 ||
                     is_user_row(rows->value(static_cast<std::size_t>(group_field))));
        }
    }
    if (!known) {
        jet_raise(errors_.get(), jet_error::bad_account());
    }
    TK_TRACE(3,
             "Workgroup account found; its password is not verified (Access keeps account "
             "passwords in an undocumented encrypted form that only Access can check)");
    workspace_ = std::make_unique<jet_workspace>(name, user_name);
    return *workspace_;
}

std::unique_ptr<jet_database> jet_engine::open_database(const std::string& path, bool exclusive,
                                                        bool read_only,
                                                        const std::u16string& connect) {
    TK_TRACE(2, "jet_engine::open_database(%s, exclusive=%d, read_only=%d)", path.c_str(),
             exclusive ? 1 : 0, read_only ? 1 : 0);
    jet_file_header header = jet_check_file(path, errors_.get());
    if (!reads_format(header)) {
        TK_TRACE(3, "Engine %d does not read format version %d", version_key_, header.version);
        jet_raise(errors_.get(), jet_error::unrecognized_format(path));
    }
    const std::u16string password = jet_connect_password(connect);
    std::shared_ptr<const jet_page_cipher> cipher;
    if (header.office_encrypted) {
        // The password opens the file itself: its verifier is in the encryption header.
        jet_office_opening opening = jet_open_office_encryption(header.page0, password);
        switch (opening.outcome) {
            case jet_office_outcome::opened:
                cipher = std::move(opening.cipher);
                break;
            case jet_office_outcome::wrong_password:
                jet_raise(errors_.get(), jet_error::bad_password());
            default:
                TK_TRACE(3, "Office encryption not read: %s", opening.detail.c_str());
                jet_raise(errors_.get(), jet_error::office_encryption(path, opening.detail));
        }
    } else if (!jet_password_matches(header, password)) {
        jet_raise(errors_.get(), jet_error::bad_password());
    }
    return std::make_unique<jet_database>(path, std::move(header), errors_, std::move(cipher));
}
