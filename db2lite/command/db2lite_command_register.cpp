// `db2lite register`: a data source of one's own, without touching the system's ODBC files.
#include "command/db2lite_command_register.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "command/db2lite_command_ini.h"

std::string db2lite_absolute_path(const std::string& path) {
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        throw std::runtime_error("cannot read the current directory");
    }
    return std::string(cwd) + "/" + path;
}

namespace {

// The folder this program runs from, with its final slash; empty when it cannot be read.
std::string program_folder() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return {};
    }
    const std::string path(self, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

bool is_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string db2lite_default_driver() {
    const std::string folder = program_folder();
    if (folder.empty()) {
        return {};
    }
    // Relative to the program rather than an absolute path, so that an installation staged
    // under DESTDIR or moved to another prefix still finds its own driver.
    for (const std::string& candidate :
         {folder + "libdb2lite.so", folder + DB2LITE_DRIVER_FROM_BINDIR + "/libdb2lite.so"}) {
        if (is_file(candidate)) {
            char resolved[PATH_MAX];
            return realpath(candidate.c_str(), resolved) != nullptr ? std::string(resolved)
                                                                    : candidate;
        }
    }
    return {};
}

void db2lite_register(const db2lite_registration& r) {
    if (r.dsn.empty() || r.dsn.find_first_of("[]=;{}") != std::string::npos) {
        throw std::runtime_error("a data source name has no [ ] = ; { } in it");
    }
    for (const std::string* value : {&r.database, &r.driver, &r.statement_log}) {
        // A line break would add lines of its own to the INI files.
        if (value->find_first_of("\r\n") != std::string::npos) {
            throw std::runtime_error("a path with a line break cannot be registered");
        }
    }
    struct stat info {};
    if (stat(r.directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw std::runtime_error(r.directory + " is not a directory");
    }
    db2lite_ini_file drivers(r.directory + "/odbcinst.ini");
    drivers.set_section("db2lite", {{"Description", "db2lite, an embedded DB2-dialect database"},
                                    {"Driver", r.driver}});
    drivers.save();
    db2lite_ini_file sources(r.directory + "/odbc.ini");
    std::vector<std::pair<std::string, std::string>> entries = {
        {"Description", "db2lite database"},
        // The driver's own path, so that the data source works with ODBCINI alone too.
        {"Driver", r.driver},
        {"Database", r.database},
    };
    if (!r.statement_log.empty()) {
        entries.emplace_back("StatementLog", r.statement_log);
    }
    sources.set_section(r.dsn, entries);
    sources.save();
}
