// A db2lite database for one test, shared by every test folder that needs one.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A fresh db2lite database for one test: a temporary folder of its own holding the
// database file (one user with a password), an odbcinst.ini and an odbc.ini that register
// it as a data source, and the statement log the driver appends to. Everything is made
// with the real `db2lite` command, and the folder goes when the object ends.
//
// Connect through unixODBC with the data source name after use_environment() (or with
// environment() set for a child process), or DSN-less with connection_string().
class db2lite_fixture {
  public:
    struct options {
        // Empty: a name no other fixture of this process has used. unixODBC caches what it
        // reads from odbc.ini for 20 seconds per data source name, so a name given here
        // must not name another fixture's database within that time.
        std::string dsn;
        std::string user = "MERVANE";
        std::string password = "db2lite-secret";
        // Hash rounds for the user's password: low, because tests connect often; the
        // `db2lite` command's own default is far higher.
        int password_iterations = 1000;
    };

    db2lite_fixture();
    explicit db2lite_fixture(const options& options);
    ~db2lite_fixture();
    db2lite_fixture(const db2lite_fixture&) = delete;
    db2lite_fixture& operator=(const db2lite_fixture&) = delete;

    const std::string& dsn() const { return options_.dsn; }
    const std::string& user() const { return options_.user; }
    const std::string& password() const { return options_.password; }
    const std::string& folder() const { return folder_; }
    const std::string& database_file() const { return database_; }
    const std::string& statement_log_file() const { return log_; }

    // ODBCSYSINI and ODBCINI: the values that make unixODBC find the data source.
    std::vector<std::pair<std::string, std::string>> environment() const;
    // Sets them in this process; unixODBC reads them when a connection is made.
    void use_environment() const;
    // "DRIVER=<driver>;DATABASE=<file>;UID=<user>;PWD=<password>" for SQLDriverConnect.
    std::string connection_string() const;

    // The statements the driver received since the fixture was made or the log cleared,
    // in order, exactly as the client sent them.
    std::vector<std::string> statement_log() const;
    void clear_statement_log() const;

    // Absolute paths of the built driver (libdb2lite.so) and `db2lite` command.
    static std::string driver_path();
    static std::string command_path();

    // Runs the `db2lite` command with `arguments`, `input` on its standard input; returns
    // its exit status and fills `output` with its standard output and error.
    static int run_command(const std::vector<std::string>& arguments, const std::string& input,
                           std::string& output);
    // The same for any program (searched in PATH when its name has no slash), with
    // `environment` ("NAME=value" entries) in place of this process's.
    static int run_program(const std::string& program, const std::vector<std::string>& arguments,
                           std::vector<std::string> environment, const std::string& input,
                           std::string& output);

  private:
    options options_;
    std::string folder_;
    std::string database_;
    std::string log_;
};
