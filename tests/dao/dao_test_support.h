#pragma once

// What the dao_ tests share: a private current and temporary folder (the engine writes its
// temporary system database there), an engine opened on a fixture, the fixtures' manifests, and
// values in the manifests' text forms.

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dao/dao_database.h"
#include "dao/dao_engine.h"
#include "dao_test_manifest_text.h"
#include "ole/ole_variant.h"
#include "support_fixtures.h"
#include "support_manifest.h"
#include "support_temp_folder.h"
#include "tk/text/tk_utf.h"

namespace dao_test {

// A fresh folder made current (and $TMPDIR) for the life of the object.
class scratch_dir {
  public:
    // The folder is both the current directory and the temporary folder ($TMPDIR).
    scratch_dir() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder_.path());
        if (const char* tmpdir = std::getenv("TMPDIR")) {
            previous_tmpdir_ = tmpdir;
        }
        ::setenv("TMPDIR", folder_.path().c_str(), 1);
    }
    ~scratch_dir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        if (previous_tmpdir_) {
            ::setenv("TMPDIR", previous_tmpdir_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    std::filesystem::path path() const { return folder_.path(); }
    // The names of the folder's entries, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    temp_folder folder_{"dao_test"};
    std::filesystem::path previous_;
    std::optional<std::string> previous_tmpdir_;
};

inline std::u16string wide(const std::string& utf8) {
    return tk_utf8_to_utf16(utf8);
}
inline std::string utf8(const std::u16string& text) {
    return tk_utf16_to_utf8(text);
}

// The manifest beside an Access fixture: NAME.json for NAME.mdb or NAME.accdb.
inline manifest manifest_of(const std::string& database_file) {
    return read_manifest(
        access_fixture(database_file.substr(0, database_file.rfind('.')) + ".json"));
}

// An engine with every format's version loaded and an anonymous system database, as the
// source check runs it.
inline std::unique_ptr<dao_engine> make_engine(int version_key = 3) {
    auto engine = std::make_unique<dao_engine>();
    if (!engine->set_version_if(version_key)) {
        throw std::runtime_error("no engine");
    }
    engine->set_anonymous_sys_db();
    return engine;
}

}  // namespace dao_test
