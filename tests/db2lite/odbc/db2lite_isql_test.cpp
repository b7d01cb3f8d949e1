// unixODBC's isql against db2lite: a session that creates a table, inserts, selects and
// lists the tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db2lite_fixture.h"

extern char** environ;

namespace {

// Runs `isql` with the fixture's data source and `input`; returns its exit status.
int run_isql(const db2lite_fixture& db, const std::string& input, std::string& output) {
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "ODBCSYSINI" && name != "ODBCINI" && name != "LD_PRELOAD" &&
            name != "ASAN_OPTIONS") {
            env_strings.push_back(entry);
        }
    }
    for (const auto& [name, value] : db.environment()) {
        env_strings.push_back(name + "=" + value);
    }
#ifdef DB2LITE_ASAN_RUNTIME
    // The driver is built with the address sanitizer; isql is not, so its runtime must
    // come first in the process. Leaks of isql itself are not this test's concern.
    env_strings.push_back(std::string("LD_PRELOAD=") + DB2LITE_ASAN_RUNTIME);
    env_strings.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    return db2lite_fixture::run_program("isql",
                                        {"-b", "-v", "-d|", db.dsn(), db.user(), db.password()},
                                        std::move(env_strings), input, output);
}

TEST(db2lite_isql, session_creates_inserts_selects_and_lists_tables) {
    db2lite_fixture db;
    std::string output;
    const int status = run_isql(db,
                                "CREATE TABLE PARTS (ID INTEGER NOT NULL, NAME VARCHAR(20))\n"
                                "INSERT INTO PARTS VALUES (1, 'bolt'), (2, 'nut')\n"
                                "SELECT ID, NAME FROM PARTS ORDER BY ID\n"
                                "help\n"
                                "SELECT * FROM MISSING\n",
                                output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("1|bolt\n2|nut\n"), std::string::npos) << output;
    EXPECT_NE(output.find("|MERVANE|PARTS|TABLE|"), std::string::npos) << output;
    EXPECT_NE(output.find("SQL0204N  \"MERVANE.MISSING\" is an undefined name."), std::string::npos)
        << output;
}

}  // namespace
