#pragma once

#include <string>
#include <string_view>

// The MS Access side of the settings: the database's own password and Access user-level
// security through a workgroup information file. Checking the source database with these
// settings arrives with the Access side.
class acc_converter_impl {
  public:
    // Each value is stored without its surrounding blanks.
    void store_ugl_settings(std::u16string_view workgroup_file, std::u16string_view user,
                            std::u16string_view password);
    void set_db_password(std::u16string password) { db_password_ = std::move(password); }

    const std::u16string& db_password() const noexcept { return db_password_; }
    const std::u16string& ugl_user() const noexcept { return ugl_user_; }
    const std::u16string& ugl_password() const noexcept { return ugl_password_; }
    const std::u16string& ugl_file() const noexcept { return ugl_file_; }

  private:
    std::u16string db_password_;
    std::u16string ugl_user_;
    std::u16string ugl_password_;
    std::u16string ugl_file_;
};
