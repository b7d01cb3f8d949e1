#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db2lite_fixture.h"
#include "support_odbc.h"
#include "support_process.h"
#include "support_temp_folder.h"

// The Access fixtures beside the project.
std::string fixture_path(const std::string& file);

// A fresh db2lite database and a working folder for runs of the MRVAGENT binary against it.
class agent_destination {
  public:
    agent_destination();

    // MRVAGENT with the arguments, then the data source and its credentials (--dest=,
    // --user=, --pswd=), run in the working folder with the data source's environment.
    process_result convert(const std::vector<std::string>& arguments) const;
    // MRVAGENT with the arguments alone, in the same setting.
    process_result run(const std::vector<std::string>& arguments) const;
    // convert's run, started and left running: the caller waits for it or kills it.
    std::unique_ptr<started_process> start_convert(const std::vector<std::string>& arguments) const;
    // run's, started and left running.
    std::unique_ptr<started_process> start(const std::vector<std::string>& arguments) const;

    // Writes a table-list file (one name a line) into the working folder; returns its path.
    std::string table_list(const std::string& file, const std::vector<std::string>& names) const;
    std::string write(const std::string& file, const std::string& bytes) const;

    // A session of its own on the database, for reading back and for preparing tables.
    odbc_session& session();

    const db2lite_fixture& database() const noexcept { return database_; }
    const temp_folder& folder() const noexcept { return folder_; }

  private:
    process_options options() const;
    std::vector<std::string> with_destination(const std::vector<std::string>& arguments) const;

    db2lite_fixture database_;
    temp_folder folder_;
    std::unique_ptr<odbc_session> session_;
};

// The agent's last line: what the run did.
// A whole environment for an agent started by hand (on a terminal): the C.UTF-8 locale, the
// destination's folder as TMPDIR, its data source's variables, then `more` ("NAME=value").
std::vector<std::string> agent_environment(const agent_destination& destination,
                                           const std::vector<std::string>& more);

std::string summary_line(int converted, int failed, int skipped, long long landed,
                         long long refused);

// Whether the agent printed the error policy's report "Error:" with this text on the next
// line; with `whole_line` false the text is only the line's beginning (a context).
bool has_error_line(const process_result& result, const std::string& text, bool whole_line = true);
