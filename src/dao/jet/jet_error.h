#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tk/tk_exception.h"

// Access's own error numbers for the failures the engine can meet.
namespace jet_error_number {
inline constexpr std::int32_t file_not_found = 3024;
inline constexpr std::int32_t workgroup_missing = 3028;
inline constexpr std::int32_t bad_account = 3029;
inline constexpr std::int32_t bad_password = 3031;
inline constexpr std::int32_t cannot_open_corrupt = 3049;
inline constexpr std::int32_t file_locked_or_denied = 3051;
inline constexpr std::int32_t syntax_missing_operator = 3075;
inline constexpr std::int32_t input_not_found = 3078;
inline constexpr std::int32_t no_read_permission = 3112;
inline constexpr std::int32_t syntax_in_from = 3131;
inline constexpr std::int32_t no_accounts_table = 3173;
inline constexpr std::int32_t item_not_found = 3265;
inline constexpr std::int32_t unrecognized_format = 3343;
}  // namespace jet_error_number

// One entry of the engine's error list: what DAO's Error object reports.
struct jet_error {
    std::int32_t number = 0;
    std::string description;

    // The texts are Access's own, with the name or path it would insert.
    static jet_error file_not_found(std::string_view path);
    // The path names a folder, a pipe or a device (same number as a missing file: there is
    // no database file there); `what` says which ("a folder").
    static jet_error not_a_file(std::string_view path, std::string_view what);
    static jet_error workgroup_missing();
    static jet_error bad_account();
    static jet_error bad_password();
    static jet_error corrupt(std::string_view path);
    // A table whose definition or rows cannot be read whole (same number as a damaged
    // database, with the table and what is wrong with it).
    static jet_error table_damaged(std::string_view table, std::string_view detail);
    static jet_error access_denied(std::string_view path);
    static jet_error syntax_missing_operator(std::string_view expression);
    static jet_error input_not_found(std::string_view name);
    static jet_error no_read_permission(std::string_view name);
    static jet_error syntax_in_from();
    static jet_error no_accounts_table();
    static jet_error item_not_found();
    static jet_error unrecognized_format(std::string_view path);
    // An Office-encrypted .accdb: Access would ask for the password and decrypt every
    // page; this engine cannot, and says so rather than failing later on garbage.
    // An .accdb whose Office encryption is of a kind, or in a state, that is not read.
    static jet_error office_encryption(std::string_view path, std::string_view kind);
};

// The engine's error list (DBEngine.Errors): the errors of the last failed operation.
// Shared by the engine and every object it hands out, which record their failures here.
class jet_error_list {
  public:
    void set(const jet_error& error);
    void clear() noexcept { errors_.clear(); }
    std::size_t count() const noexcept { return errors_.size(); }
    // Item 0 is the most recent; an index past the end is an internal error.
    const jet_error& item(std::size_t index) const;

  private:
    std::vector<jet_error> errors_;
};

using jet_error_list_ptr = std::shared_ptr<jet_error_list>;

// A failed engine call. It is a tk_exception of level 0 whose code is the DAO category
// (65536) plus the error number, so a caller that does not translate it still reports
// Access's number and text.
class jet_exception : public tk_exception {
  public:
    explicit jet_exception(const jet_error& error);

    std::int32_t number() const noexcept { return number_; }

  private:
    std::int32_t number_;
};

// Records the error in the list (when there is one) and throws it.
[[noreturn]] void jet_raise(jet_error_list* errors, const jet_error& error);
