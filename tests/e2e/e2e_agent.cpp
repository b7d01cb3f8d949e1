#include "e2e_agent.h"

#include <fstream>

#include "support_fixtures.h"

std::string fixture_path(const std::string& file) {
    return access_fixture(file);
}

agent_destination::agent_destination() : folder_("mrv_e2e") {}

process_options agent_destination::options() const {
    process_options options;
    for (const auto& [name, value] : database_.environment()) {
        options.environment.push_back(name + "=" + value);
    }
    // The agent writes its temporary Access system database into $TMPDIR: the working
    // folder, so that a test sees what a run leaves behind.
    options.environment.push_back("TMPDIR=" + folder_.path());
    options.working_folder = folder_.path();
    return options;
}

std::vector<std::string> agent_destination::with_destination(
    const std::vector<std::string>& arguments) const {
    std::vector<std::string> all = arguments;
    all.push_back("--dest=" + database_.dsn());
    all.push_back("--user=" + database_.user());
    all.push_back("--pswd=" + database_.password());
    return all;
}

process_result agent_destination::run(const std::vector<std::string>& arguments) const {
    return run_process(MRVAGENT_PATH, arguments, options());
}

process_result agent_destination::convert(const std::vector<std::string>& arguments) const {
    return run(with_destination(arguments));
}

std::unique_ptr<started_process> agent_destination::start_convert(
    const std::vector<std::string>& arguments) const {
    return std::make_unique<started_process>(MRVAGENT_PATH, with_destination(arguments), options());
}

std::unique_ptr<started_process> agent_destination::start(
    const std::vector<std::string>& arguments) const {
    return std::make_unique<started_process>(MRVAGENT_PATH, arguments, options());
}

std::string agent_destination::table_list(const std::string& file,
                                          const std::vector<std::string>& names) const {
    std::string text;
    for (const std::string& name : names) {
        text += name + "\n";
    }
    return folder_.write(file, text);
}

std::string agent_destination::write(const std::string& file, const std::string& bytes) const {
    return folder_.write(file, bytes);
}

odbc_session& agent_destination::session() {
    if (!session_) {
        database_.use_environment();
        session_ =
            std::make_unique<odbc_session>(database_.dsn(), database_.user(), database_.password());
    }
    return *session_;
}

bool has_error_line(const process_result& result, const std::string& text, bool whole_line) {
    return result.out.find("Error:\n" + text + (whole_line ? "\n" : "")) != std::string::npos;
}

std::string summary_line(int converted, int failed, int skipped, long long landed,
                         long long refused) {
    return "Summary: " + std::to_string(converted) + " tables converted, " +
           std::to_string(failed) + " failed, " + std::to_string(skipped) + " skipped; " +
           std::to_string(landed) + " rows landed, " + std::to_string(refused) + " refused\n";
}

std::vector<std::string> agent_environment(const agent_destination& destination,
                                           const std::vector<std::string>& more) {
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8",
                                            "TMPDIR=" + destination.folder().path()};
    for (const auto& [name, value] : destination.database().environment()) {
        environment.push_back(name + "=" + value);
    }
    environment.insert(environment.end(), more.begin(), more.end());
    return environment;
}
