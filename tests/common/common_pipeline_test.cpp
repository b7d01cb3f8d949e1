// The copy loop reads rows on one thread while another sends them: whatever happens to the
// rows, the run must leave the same rows in DB2 and say the same things in the same order
// as when each array is sent in turn by the thread that reads. Each case runs both ways on
// a fresh database, with arrays of 7 rows so that a table spans many of them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/common_mervane_convertor.h"
#include "common_recording_policy.h"
#include "db2lite_fixture.h"
#include "support_fixtures.h"
#include "support_odbc.h"
#include "support_temp_folder.h"
#include "tk/text/tk_utf.h"

namespace {

// T250 as the destination already holds it: IDs 3, 40 and 77 are taken, names of more than
// 11 characters ("T250 row 100" on) do not fit, and amounts of 100 or more ("row 80" on) are
// out of DECIMAL(4, 2)'s range. The first refusal is the client's, before any array goes;
// the others are the server's, found when an array is executed.
const char* const narrow_t250 =
    "CREATE TABLE ROWS.\"T250\" (\"ID\" INTEGER NOT NULL PRIMARY KEY, \"Name\" VARGRAPHIC(11), "
    "\"Amount\" DECIMAL(4, 2), \"Created\" TIMESTAMP)";

struct run_outcome {
    std::vector<std::string> reports;
    std::vector<std::string> rows;
    std::uint64_t rows_landed = 0;
    std::uint64_t rows_refused = 0;
    bool completed = false;
};

std::string describe(const db_row& row) {
    std::string text;
    for (const db_cell& cell : row) {
        text += cell.is_null()                   ? std::string("NULL")
                : cell.kind == db_cell::integer  ? std::to_string(cell.integer_value)
                : cell.kind == db_cell::floating ? std::to_string(cell.floating_value)
                                                 : cell.text_value;
        text += '|';
    }
    return text;
}

// An error policy that can ask the run to stop when it hears of an error, as a wizard
// closed at that moment would.
class stopping_error_handler : public recording_error_handler {
  public:
    std::function<void()> at_report;

  protected:
    void on_error(const std::string& text, bool top_level) override {
        recording_error_handler::on_error(text, top_level);
        if (at_report) {
            at_report();
        }
    }
};

struct pipeline_case {
    // The Access file (made by the case when it needs a damaged copy).
    std::function<std::string(const temp_folder&)> source;
    // Run against the destination before the conversion; may return a holder kept alive
    // throughout (a lock).
    std::function<std::shared_ptr<void>(const db2lite_fixture&)> prepare;
    // Stop when an error naming this is reported (null: never).
    const char* stop_at = nullptr;
};

run_outcome convert_t250(const pipeline_case& c, bool pipelined) {
    temp_folder folder("mrv_pipeline");
    db2lite_fixture database;
    // A lock held elsewhere is waited for only briefly.
    std::ofstream(database.folder() + "/odbc.ini", std::ios::app) << "BusyTimeout=100\n";
    database.use_environment();
    {
        odbc_session session(database.dsn(), database.user(), database.password());
        session.execute(narrow_t250);
        for (const char* id : {"3", "40", "77"}) {
            session.execute(std::string("INSERT INTO ROWS.\"T250\" VALUES (") + id +
                            ", 'kept', 1.5, '2020-01-01-00.00.00')");
        }
    }
    const std::shared_ptr<void> held = c.prepare ? c.prepare(database) : nullptr;

    run_outcome outcome;
    {
        stopping_error_handler errors;
        mervane_convertor converter;
        if (c.stop_at != nullptr) {
            errors.at_report = [&] {
                if (errors.reports.back().text.find(c.stop_at) != std::string::npos) {
                    converter.request_stop();
                }
            };
        }
        converter.set_source(tk_utf8_to_utf16(c.source(folder)));
        converter.db2().set_connection(tk_utf8_to_utf16(database.dsn()),
                                       tk_utf8_to_utf16(database.user()),
                                       tk_utf8_to_utf16(database.password()));
        converter.db2().set_schema(u"rows");
        converter.db2().set_array_size(7);
        converter.db2().set_pipelined(pipelined);
        converter.set_mode(3);
        converter.selected_tables() = {u"T250"};
        converter.db2().connect_db2_server(converter.db2().get_db_name());
        converter.run();
        for (const auto& report : errors.reports) {
            outcome.reports.push_back(std::to_string(report.level) + ": " + report.text);
        }
        outcome.rows_landed = converter.summary().rows_landed;
        outcome.rows_refused = converter.summary().rows_refused;
        outcome.completed = converter.run_completed();
    }
    odbc_session session(database.dsn(), database.user(), database.password());
    for (const db_row& row :
         session.query("SELECT \"ID\", \"Name\", \"Amount\" FROM ROWS.\"T250\" ORDER BY \"ID\"")
             .rows) {
        outcome.rows.push_back(describe(row));
    }
    return outcome;
}

// Both ways, the same outcome; the pipelined one is returned for the case's own checks.
run_outcome converted_both_ways(const pipeline_case& c) {
    const run_outcome in_turn = convert_t250(c, false);
    const run_outcome pipelined = convert_t250(c, true);
    EXPECT_EQ(pipelined.reports, in_turn.reports);
    EXPECT_EQ(pipelined.rows, in_turn.rows);
    EXPECT_EQ(pipelined.rows_landed, in_turn.rows_landed);
    EXPECT_EQ(pipelined.rows_refused, in_turn.rows_refused);
    EXPECT_EQ(pipelined.completed, in_turn.completed);
    return pipelined;
}

std::string rows_mdb(const temp_folder&) {
    return existing_fixture("access/rows.mdb");
}

TEST(common_pipeline, refused_rows_are_reported_in_row_order_and_the_others_land) {
    const run_outcome outcome = converted_both_ways({rows_mdb, nullptr, nullptr});
    EXPECT_TRUE(outcome.completed);
    // Rows 1 to 79 but the three taken IDs, and row 85 (no amount); 80 to 99 out of range,
    // 100 on too long.
    EXPECT_EQ(outcome.rows_landed, 77u);
    EXPECT_EQ(outcome.rows_refused, 3u + 19u + 151u);
    EXPECT_EQ(outcome.rows.size(), 3u + 77u);
    ASSERT_EQ(outcome.reports.size(), 173u);
    EXPECT_NE(outcome.reports.front().find("T250, record #3:"), std::string::npos)
        << outcome.reports.front();
    // Row 99's array was still being filled when row 100 was refused: it is told last.
    EXPECT_NE(outcome.reports[21].find("T250, record #100:"), std::string::npos)
        << outcome.reports[21];
    EXPECT_NE(outcome.reports.back().find("T250, record #99:"), std::string::npos)
        << outcome.reports.back();
}

TEST(common_pipeline, a_statement_failure_ends_the_table_with_nothing_read_after_it_told) {
    // Another writer holds the database: the first array fails for every row alike.
    const auto lock = [](const db2lite_fixture& database) -> std::shared_ptr<void> {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(database.database_file().c_str(), &raw), SQLITE_OK);
        std::shared_ptr<sqlite3> holder(raw, [](sqlite3* db) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        EXPECT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        return holder;
    };
    const run_outcome outcome = converted_both_ways({rows_mdb, lock, nullptr});
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.rows_landed, 0u);
    ASSERT_EQ(outcome.reports.size(), 1u);
    EXPECT_NE(outcome.reports[0].find("The copy of the table stopped there: 0 of its 250 rows"),
              std::string::npos)
        << outcome.reports[0];
}

TEST(common_pipeline, a_damaged_page_is_told_after_the_rows_read_before_it) {
    // T250's rows lie on four data pages; the second no longer reads as one.
    const auto damaged = [](const temp_folder& folder) {
        const std::string copy = folder.path("damaged.mdb");
        std::filesystem::copy_file(existing_fixture("access/rows.mdb"), copy);
        std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(29 * 4096);
        file.put('\0');
        return copy;
    };
    const run_outcome outcome = converted_both_ways({damaged, nullptr, nullptr});
    ASSERT_FALSE(outcome.reports.empty());
    EXPECT_NE(outcome.reports.back().find("rows landed; the rest of the table could not be read"),
              std::string::npos)
        << outcome.reports.back();
}

TEST(common_pipeline, a_stop_request_lands_the_rows_read_and_ends_the_run) {
    // Asked when row 100 is refused: the rows before it land (row 99 refused as it goes),
    // no later row is read.
    const run_outcome outcome = converted_both_ways({rows_mdb, nullptr, "record #100:"});
    EXPECT_FALSE(outcome.completed);
    ASSERT_EQ(outcome.reports.size(), 23u);
    EXPECT_NE(outcome.reports.back().find("T250, record #99:"), std::string::npos)
        << outcome.reports.back();
    EXPECT_EQ(outcome.rows_landed, 77u);
}

}  // namespace
