// The StatementLog data-source setting: a file of every statement a connection received,
// for tests and for anyone checking what a client sent.
#pragma once

#include <string>
#include <string_view>

// The data source's StatementLog: every statement text the driver receives, appended one
// per line (a backslash, a line feed and a carriage return inside a statement are written
// \\, \n and \r), so that tests can compare the exact SQL a client sent.
class db2lite_statement_log {
  public:
    explicit db2lite_statement_log(std::string path) : path_(std::move(path)) {}

    void write(std::string_view statement) const;

    static std::string escape(std::string_view statement);
    static std::string unescape(std::string_view line);

  private:
    std::string path_;
};
