// db2lite: creates databases, adds users, registers data sources, runs SQL.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "command/db2lite_command_password.h"
#include "command/db2lite_command_register.h"
#include "command/db2lite_command_sql.h"
#include "engine/db2lite_database.h"
#include "engine/db2lite_password.h"

namespace {

constexpr const char* usage =
    "usage:\n"
    "  db2lite create FILE --user NAME [--iterations N]\n"
    "  db2lite adduser FILE --user NAME [--iterations N]\n"
    "  db2lite register DSN FILE --dir DIR [--driver PATH] [--statement-log FILE]\n"
    "  db2lite sql DSN --user NAME\n"
    "Passwords are read from the first line of standard input (asked for at a terminal).\n";

struct arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

arguments parse(int argc, char** argv) {
    arguments a;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0) {
            const auto equals = arg.find('=');
            if (equals != std::string::npos) {
                a.options[arg.substr(2, equals - 2)] = arg.substr(equals + 1);
            } else if (i + 1 < argc) {
                a.options[arg.substr(2)] = argv[++i];
            } else {
                throw std::invalid_argument("option " + arg + " needs a value");
            }
        } else {
            a.positional.push_back(arg);
        }
    }
    return a;
}

std::string required(const arguments& a, const std::string& option) {
    const auto it = a.options.find(option);
    if (it == a.options.end() || it->second.empty()) {
        throw std::invalid_argument("--" + option + " is required");
    }
    return it->second;
}

int iterations(const arguments& a) {
    const auto it = a.options.find("iterations");
    if (it == a.options.end()) {
        return db2lite_password::default_iterations;
    }
    const long n = std::strtol(it->second.c_str(), nullptr, 10);
    if (n < db2lite_password::minimum_iterations || n > 100000000) {
        throw std::invalid_argument("--iterations takes " +
                                    std::to_string(db2lite_password::minimum_iterations) +
                                    " to 100000000");
    }
    return static_cast<int>(n);
}

void expect_positional(const arguments& a, std::size_t count) {
    if (a.positional.size() != count) {
        throw std::invalid_argument("wrong number of arguments");
    }
}

int run(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << usage;
        return 2;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "help") {
        std::cout << usage;
        return 0;
    }
    const arguments a = parse(argc, argv);
    if (command == "create" || command == "adduser") {
        expect_positional(a, 1);
        const std::string user = required(a, "user");
        const int rounds = iterations(a);
        std::string password = db2lite_read_password(command == "create");
        try {
            if (command == "create") {
                db2lite_database::create(a.positional[0], user, password, rounds);
            } else {
                db2lite_database::add_user(a.positional[0], user, password, rounds);
            }
        } catch (...) {
            db2lite_password::wipe(password);
            throw;
        }
        db2lite_password::wipe(password);
        // Who may do what: the administrator holds DBADM, every other user starts with no
        // privilege on any table but those it creates.
        const std::string administrator = db2lite_database::administrator(a.positional[0]);
        const std::string added = db2lite_database::normalize_user(user);
        if (command == "create") {
            std::cout << "Database " << a.positional[0] << " created; user " << added
                      << " is its administrator (DBADM).\n";
        } else {
            std::cout << "User " << added << " added to " << a.positional[0]
                      << "; it holds no privilege on other users' tables until one is "
                         "granted. The administrator (DBADM) is "
                      << administrator << ".\n";
        }
        return 0;
    }
    if (command == "register") {
        expect_positional(a, 2);
        db2lite_registration r;
        r.dsn = a.positional[0];
        r.database = db2lite_absolute_path(a.positional[1]);
        r.directory = db2lite_absolute_path(required(a, "dir"));
        const auto driver = a.options.find("driver");
        r.driver = driver != a.options.end() ? db2lite_absolute_path(driver->second)
                                             : db2lite_default_driver();
        if (r.driver.empty()) {
            throw std::invalid_argument(
                "libdb2lite.so is neither beside db2lite nor installed with it: give --driver");
        }
        const auto log = a.options.find("statement-log");
        if (log != a.options.end()) {
            r.statement_log = db2lite_absolute_path(log->second);
        }
        db2lite_register(r);
        return 0;
    }
    if (command == "sql") {
        expect_positional(a, 1);
        const std::string user = required(a, "user");
        std::string password = db2lite_read_password(false);
        return db2lite_run_sql(a.positional[0], user, password, std::cin, std::cout, std::cerr);
    }
    std::cerr << usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "db2lite: " << e.what() << "\n" << usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "db2lite: " << e.what() << "\n";
        return 1;
    }
}
