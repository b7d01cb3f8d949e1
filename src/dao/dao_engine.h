#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dao/jet/jet_version_keys.h"
#include "dao/workgroup/dao_generator.h"
#include "tk/tk_singleton.h"

class dao_database;
class jet_engine;

// The one Access engine of the process, made for one task (listing tables, testing a
// query, checking the source, one run) and destroyed at its end. It loads an engine by
// DAO version key, logs a user into the workgroup or installs an anonymous system
// database, and opens Access databases as dao_database.
//
// Version keys: 0 (DAO 3.6: Jet 3 and Jet 4 .mdb), 1 (DAO 3.5: Jet 3 .mdb only) and
// 3 (every format, .accdb included). A caller that must open whatever the user picked
// tries 3 first.
class dao_engine : public tk_singleton<dao_engine> {
  public:
    // Open-mode bits of open_db.
    static constexpr std::int32_t mode_read_only = 0x01;
    static constexpr std::int32_t mode_exclusive = 0x10;
    // Either of these skips reading the relationships.
    static constexpr std::int32_t mode_no_relationships = 0x20;
    static constexpr std::int32_t mode_no_relationships_2 = 0x40;

    // Version keys (see the class comment).
    static constexpr int version_dao36 = jet_version_dao36;
    static constexpr int version_dao35 = jet_version_dao35;
    static constexpr int version_all_formats = jet_version_all_formats;
    static constexpr int version_none = 4;

    dao_engine();
    ~dao_engine();

    // Unloads the loaded version first. False when the key's engine cannot be loaded; an
    // unknown key is an internal error.
    bool set_version_if(int version_key);
    // Logs the user in through the workgroup file; nothing happens when the path or the
    // user name is empty. The password never reaches the trace log.
    void set_ugl_info(const std::u16string& workgroup_path, const std::u16string& user_name,
                      const std::u16string& password);
    // Installs a fresh copy of the embedded system database of the loaded version. A failure
    // is traced and leaves the engine's default system database in force.
    void set_anonymous_sys_db();
    // The caller owns the result and destroys it before the engine.
    std::unique_ptr<dao_database> open_db(const std::u16string& path, std::int32_t mode,
                                          const std::u16string& password);

    int version_key() const noexcept { return version_key_; }
    bool has_workspace() const noexcept { return has_workspace_; }
    const dao_generator& generator() const noexcept { return generator_; }

    // The loaded engine, or null before a successful set_version_if.
    jet_engine* dao_engine_object() const noexcept { return engine_.get(); }
    // Makes a failure of the layers below DBEngine.Errors(0).
    void record_error(std::int32_t number, const std::string& description);

  private:
    void uninitialize() noexcept;

    // Declared first so that it ends last: the system database file is removed only after
    // the engine that used it is gone.
    dao_generator generator_;
    std::unique_ptr<jet_engine> engine_;
    int version_key_ = version_none;
    bool has_workspace_ = false;
};
