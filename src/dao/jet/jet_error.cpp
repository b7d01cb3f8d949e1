#include "dao/jet/jet_error.h"

#include "tk/tk_trace_log.h"

namespace {

jet_error make(std::int32_t number, std::string text) {
    return jet_error{number, std::move(text)};
}

std::string quoted(std::string_view prefix, std::string_view name, std::string_view suffix) {
    std::string text;
    text.reserve(prefix.size() + name.size() + suffix.size());
    text.append(prefix).append(name).append(suffix);
    return text;
}

}  // namespace

jet_error jet_error::file_not_found(std::string_view path) {
    return make(jet_error_number::file_not_found, quoted("Could not find file '", path, "'."));
}

jet_error jet_error::not_a_file(std::string_view path, std::string_view what) {
    std::string text = quoted("'", path, "' is ");
    text.append(what).append(", not an MS Access database file.");
    return make(jet_error_number::file_not_found, std::move(text));
}

jet_error jet_error::workgroup_missing() {
    return make(jet_error_number::workgroup_missing,
                "Cannot start your application. The workgroup information file is missing or "
                "opened exclusively by another user.");
}

jet_error jet_error::bad_account() {
    return make(jet_error_number::bad_account, "Not a valid account name or password.");
}

jet_error jet_error::bad_password() {
    return make(jet_error_number::bad_password, "Not a valid password.");
}

jet_error jet_error::corrupt(std::string_view path) {
    return make(jet_error_number::cannot_open_corrupt,
                quoted("Cannot open database '", path,
                       "'. It may not be a database that your application recognizes, or the "
                       "file may be corrupt."));
}

jet_error jet_error::table_damaged(std::string_view table, std::string_view detail) {
    std::string text = quoted("The table '", table, "' is damaged: ");
    text.append(detail).append(".");
    return make(jet_error_number::cannot_open_corrupt, std::move(text));
}

jet_error jet_error::access_denied(std::string_view path) {
    return make(jet_error_number::file_locked_or_denied,
                quoted("The Microsoft Jet database engine cannot open the file '", path,
                       "'. It is already opened exclusively by another user, or you need "
                       "permission to view its data."));
}

jet_error jet_error::syntax_missing_operator(std::string_view expression) {
    return make(jet_error_number::syntax_missing_operator,
                quoted("Syntax error (missing operator) in query expression '", expression, "'."));
}

jet_error jet_error::input_not_found(std::string_view name) {
    return make(jet_error_number::input_not_found,
                quoted("The Microsoft Jet database engine cannot find the input table or query '",
                       name, "'. Make sure it exists and that its name is spelled correctly."));
}

jet_error jet_error::no_read_permission(std::string_view name) {
    return make(jet_error_number::no_read_permission,
                quoted("Records cannot be read; no read permission on '", name, "'."));
}

jet_error jet_error::syntax_in_from() {
    return make(jet_error_number::syntax_in_from, "Syntax error in FROM clause.");
}

jet_error jet_error::no_accounts_table() {
    return make(jet_error_number::no_accounts_table,
                "Could not open table 'MSysAccounts' in the workgroup information file.");
}

jet_error jet_error::item_not_found() {
    return make(jet_error_number::item_not_found, "Item not found in this collection.");
}

jet_error jet_error::unrecognized_format(std::string_view path) {
    return make(jet_error_number::unrecognized_format,
                quoted("Unrecognized database format '", path, "'."));
}

jet_error jet_error::office_encryption(std::string_view path, std::string_view kind) {
    return make(jet_error_number::unrecognized_format,
                quoted("Unrecognized database format '", path,
                       "'. The database is encrypted with a password in a way this program "
                       "does not read: " +
                           std::string(kind) +
                           ". Remove the database password in Access, then convert the file."));
}

void jet_error_list::set(const jet_error& error) {
    errors_.clear();
    errors_.push_back(error);
}

const jet_error& jet_error_list::item(std::size_t index) const {
    if (index >= errors_.size()) {
        throw tk_mail_assertion("jet_error", __LINE__);
    }
    return errors_[index];
}

jet_exception::jet_exception(const jet_error& error)
    : tk_exception(error.description, 0x10000 + (error.number & 0xFFFF), level_error),
      number_(error.number) {}

void jet_raise(jet_error_list* errors, const jet_error& error) {
    TK_TRACE(3, "Jet error %d: %s", error.number, error.description.c_str());
    if (errors != nullptr) {
        errors->set(error);
    }
    throw jet_exception(error);
}
