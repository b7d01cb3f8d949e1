#pragma once

#include <string>
#include <string_view>

class dao_engine;

// The MS Access side of the settings: the database's own password and Access user-level
// security through a workgroup information file, and the checks made with them before a
// run.
class acc_converter_impl {
  public:
    acc_converter_impl() = default;
    acc_converter_impl(const acc_converter_impl&) = default;
    acc_converter_impl& operator=(const acc_converter_impl&) = default;
    // The passwords are wiped from memory with the settings.
    ~acc_converter_impl();

    // Open options of the source database: read-only, without reading the relationships
    // (the check and the query test), and read-only with them (the run).
    static constexpr int open_check = 0x61;
    static constexpr int open_list = 0x21;
    static constexpr int open_run = 0x01;

    // Each value is stored without its surrounding blanks.
    void store_ugl_settings(std::u16string_view workgroup_file, std::u16string_view user,
                            std::u16string_view password);
    void set_db_password(std::u16string password) { db_password_ = std::move(password); }

    // Opens the source database once with these settings and closes it again. A source
    // that cannot be opened raises the Access side's exception; no usable Access engine
    // raises a level-1 tk_exception.
    void check_acc_base(const std::u16string& source, const std::u16string& db_password) const;
    // Whether the SQL text runs as a query on the source database. False when no Access
    // engine loads; a source that cannot be opened raises the Access side's exception.
    bool test_query(const std::u16string& source, const std::u16string& sql) const;

    // Logs into the workgroup when both its file and its user are set; otherwise installs
    // the anonymous system database. The engine has a version loaded.
    void apply_security(dao_engine& engine) const;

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
