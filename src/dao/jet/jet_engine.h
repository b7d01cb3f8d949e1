#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/jet/jet_database.h"
#include "dao/jet/jet_error.h"
#include "dao/jet/jet_file_check.h"
#include "dao/jet/jet_version_keys.h"
#include "dao/jet/jet_workspace.h"

// The engine (DAO's DBEngine) of one DAO version key:
//   0  DAO 3.6, which opens Jet 3 and Jet 4 .mdb files;
//   1  DAO 3.5, which opens Jet 3 .mdb files only;
//   3  the later engine, which opens every format including .accdb.
// A file the key's engine does not read fails with 3343, as it does with those engines.
class jet_engine {
  public:
    static bool is_known_version(int version_key) noexcept;
    // Null for a key that has no engine.
    static std::unique_ptr<jet_engine> create(int version_key);
    ~jet_engine();

    jet_engine(const jet_engine&) = delete;
    jet_engine& operator=(const jet_engine&) = delete;

    int version_key() const noexcept { return version_key_; }
    // DBEngine.Errors: the errors of the last failed call.
    const jet_error_list& errors() const noexcept { return *errors_; }
    // Failures of layers above the engine (the query layer) belong in the same list.
    void record_error(const jet_error& error) { errors_->set(error); }

    // DBEngine.SystemDB. The file must exist and be a Jet database (3028 otherwise); it is
    // used by every later CreateWorkspace.
    void set_system_db(const std::string& path);
    const std::string& system_db() const noexcept { return system_db_; }

    // DBEngine.CreateWorkspace: the account must exist in the system database's
    // MSysAccounts (3029 otherwise; 3173 when the file has no accounts table). Without a
    // system database only Jet's default account "Admin" exists.
    //
    // The account's password is not checked: Access keeps it in MSysAccounts in an
    // undocumented encrypted form that only Access itself can verify. The trace log says
    // so each time; the password is never traced.
    jet_workspace& create_workspace(const std::u16string& name, const std::u16string& user_name,
                                    const std::u16string& password);
    jet_workspace* workspace() noexcept { return workspace_.get(); }

    // DBEngine.OpenDatabase. The connect string carries the database password
    // (";pwd=..."); a wrong or missing password fails with 3031. The file is only read, so
    // the exclusive and read-only flags change nothing here.
    std::unique_ptr<jet_database> open_database(const std::string& path, bool exclusive,
                                                bool read_only, const std::u16string& connect);

  private:
    explicit jet_engine(int version_key);
    bool reads_format(const jet_file_header& header) const noexcept;

    int version_key_;
    jet_error_list_ptr errors_;
    std::string system_db_;
    std::unique_ptr<jet_workspace> workspace_;
};
