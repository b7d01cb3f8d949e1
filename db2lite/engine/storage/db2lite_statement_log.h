// The StatementLog data-source setting: a file of every statement a connection received,
// for tests and for anyone checking what a client sent.
#pragma once

#include <string>
#include <string_view>

// The data source's StatementLog: every statement text the driver receives, appended one
// per line (a backslash, a line feed and a carriage return inside a statement are written
// \\, \n and \r), so that tests can compare the exact SQL a client sent.
//
// The file is opened once, when the connection is made: never through a symbolic link,
// only when it is a regular file (a pipe or a device under the name is refused), created
// with mode 0600 whatever the umask (statements carry the data). A log that cannot be
// opened fails the connection, and a statement whose line cannot be written fails: a log
// with gaps would tell a test that a statement was never sent. Both with SQL0901N naming
// the reason.
class db2lite_statement_log {
  public:
    // No log when the path is empty.
    explicit db2lite_statement_log(const std::string& path);
    ~db2lite_statement_log();
    db2lite_statement_log(const db2lite_statement_log&) = delete;
    db2lite_statement_log& operator=(const db2lite_statement_log&) = delete;

    void write(std::string_view statement) const;

    static std::string escape(std::string_view statement);
    static std::string unescape(std::string_view line);

  private:
    int fd_ = -1;
};
