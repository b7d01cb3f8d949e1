// The conversion driver in-process, on real Access fixtures into db2lite: what a front end
// sees of a run (progress, the error policy's reports, the selection afterwards), the
// source check, the DB2 connection, the table list of a source and the query test.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/common_console_conversion_reporter.h"
#include "common/common_mervane_convertor.h"
#include "common_recording_policy.h"
#include "db2/cli/db2_exception.h"
#include "db2lite_fixture.h"
#include "support_fixtures.h"
#include "tk/text/tk_utf.h"

namespace {

// A fixture, by its path under the fixtures folder; a missing one fails the test by name.
std::u16string fixture(const std::string& file) {
    return tk_utf8_to_utf16(existing_fixture(file));
}

// A file that is not there, among the fixtures.
std::u16string missing_fixture(const std::string& file) {
    return tk_utf8_to_utf16(fixtures_folder() + "/" + file);
}

const char* const rows_mdb = "access/rows.mdb";
const char* const password_mdb = "corpus/mdb-reader/password/V2003_with-password.mdb";

// What a front end could read of the run at each table it announced.
struct table_snapshot {
    std::u16string name;
    std::int32_t records;
    std::uint32_t table_index;
    std::uint32_t table_count;
    std::uint32_t current_table_records;
    bool operator==(const table_snapshot&) const = default;
};

class recording_reporter : public conversion_reporter {
  public:
    explicit recording_reporter(const mervane_convertor& converter) : converter_(converter) {}

    void on_database(const std::u16string& source, std::uint32_t tables) override {
        database = source;
        database_tables = tables;
    }
    void on_table(const std::u16string& name, std::int32_t records) override {
        tables.push_back({name, records, converter_.current_table_index(), converter_.table_count(),
                          converter_.current_table_records()});
    }
    void on_missing_table(const std::u16string& name) override { missing.push_back(name); }

    std::u16string database;
    std::uint32_t database_tables = 0;
    std::vector<table_snapshot> tables;
    std::vector<std::u16string> missing;

  private:
    const mervane_convertor& converter_;
};

void PrintTo(const table_snapshot& s, std::ostream* os) {
    *os << tk_utf16_to_utf8(s.name) << " records=" << s.records << " index=" << s.table_index
        << " count=" << s.table_count;
}

class common_conversion_driver_test : public ::testing::Test {
  protected:
    void SetUp() override {
        database_.use_environment();
        converter_.set_reporter(&reporter_);
        converter_.set_source(fixture(rows_mdb));
        converter_.db2().set_connection(tk_utf8_to_utf16(database_.dsn()),
                                        tk_utf8_to_utf16(database_.user()),
                                        tk_utf8_to_utf16(database_.password()));
        converter_.db2().set_schema(u"rows");
    }
    void connect() { converter_.db2().connect_db2_server(converter_.db2().get_db_name()); }
    std::vector<std::string> report_texts() const {
        std::vector<std::string> texts;
        for (const auto& report : errors_.reports) {
            texts.push_back(report.text);
        }
        return texts;
    }

    db2lite_fixture database_;
    recording_error_handler errors_;
    mervane_convertor converter_;
    recording_reporter reporter_{converter_};
};

TEST_F(common_conversion_driver_test, walks_the_selection_once_each_in_name_order) {
    converter_.selected_tables() = {u"T100", u"Gaps", u"Missing", u"T100"};
    converter_.selection().emplace(u"Big gaps", u"SELECT ID, Label FROM Gaps WHERE ID > 5");
    connect();
    converter_.run();

    EXPECT_TRUE(converter_.run_completed());
    EXPECT_TRUE(converter_.finished());
    EXPECT_TRUE(errors_.reports.empty()) << report_texts().front();
    EXPECT_EQ(reporter_.database, fixture(rows_mdb));
    // The list's names, the repeated one included; the query is not one of them.
    EXPECT_EQ(reporter_.database_tables, 4u);
    // Every entry counts as finished, the missing table too.
    EXPECT_EQ(reporter_.tables,
              (std::vector<table_snapshot>{
                  {u"Big gaps", 2, 0, 4, 2}, {u"Gaps", 4, 1, 4, 4}, {u"T100", 100, 3, 4, 100}}));
    EXPECT_EQ(reporter_.missing, std::vector<std::u16string>{u"Missing"});
    // The selection keeps the merged names, so that a profile saved now lists them.
    std::vector<std::u16string> selected;
    for (const auto& entry : converter_.selection()) {
        selected.push_back(entry.first);
    }
    EXPECT_EQ(selected, (std::vector<std::u16string>{u"Big gaps", u"Gaps", u"Missing", u"T100"}));
    EXPECT_EQ(converter_.current_table_index(), 0u);
    EXPECT_EQ(converter_.table_count(), 0u);
    EXPECT_EQ(converter_.current_record(), 100u);
}

TEST_F(common_conversion_driver_test, a_source_that_cannot_be_opened_ends_the_run_at_top_level) {
    converter_.set_source(missing_fixture("access/no such file.mdb"));
    converter_.selected_tables() = {u"Gaps"};
    connect();
    converter_.run();

    EXPECT_FALSE(converter_.run_completed());
    EXPECT_TRUE(converter_.finished());
    ASSERT_EQ(errors_.reports.size(), 1u);
    EXPECT_TRUE(errors_.reports[0].top_level);
    EXPECT_NE(errors_.reports[0].text.find("Could not find file"), std::string::npos);
    EXPECT_TRUE(reporter_.tables.empty());
}

TEST_F(common_conversion_driver_test,
       a_table_error_is_reported_with_its_table_and_the_next_converts) {
    connect();
    converter_.db2().engine().execute(u"CREATE SCHEMA ROWS");
    converter_.db2().engine().execute(u"CREATE TABLE ROWS.\"Gaps\" (\"Label\" VARGRAPHIC(20))");
    converter_.selected_tables() = {u"T100", u"Gaps"};
    converter_.set_mode(udb_converter::mode_merge);
    converter_.run();

    EXPECT_TRUE(converter_.run_completed());
    ASSERT_EQ(errors_.reports.size(), 1u);
    EXPECT_EQ(errors_.reports[0].text,
              "Gaps: The structure of data source does not conform to the destination table.");
    EXPECT_FALSE(errors_.reports[0].top_level);
    EXPECT_TRUE(errors_.context().empty());
    ASSERT_EQ(reporter_.tables.size(), 1u);
    EXPECT_EQ(reporter_.tables[0].name, u"T100");
}

TEST_F(common_conversion_driver_test, the_policy_can_end_the_run_at_a_failing_table) {
    connect();
    converter_.db2().engine().execute(u"CREATE SCHEMA ROWS");
    converter_.db2().engine().execute(u"CREATE TABLE ROWS.\"Gaps\" (\"Label\" VARGRAPHIC(20))");
    converter_.selected_tables() = {u"T100", u"Gaps"};
    converter_.set_mode(udb_converter::mode_merge);
    errors_.abort_on_error = true;
    converter_.run();

    EXPECT_FALSE(converter_.run_completed());
    EXPECT_TRUE(converter_.finished());
    EXPECT_EQ(errors_.reports.size(), 1u);
    EXPECT_TRUE(reporter_.tables.empty()) << "T100 comes after Gaps and is not converted";
}

TEST_F(common_conversion_driver_test,
       an_empty_selection_opens_both_databases_and_converts_nothing) {
    connect();
    converter_.run();
    EXPECT_TRUE(converter_.run_completed());
    EXPECT_EQ(reporter_.database_tables, 0u);
    EXPECT_TRUE(reporter_.tables.empty());
    EXPECT_TRUE(errors_.reports.empty());
    // The schema was created for the run.
    EXPECT_TRUE(converter_.db2().engine().is_schema_exist(u"ROWS"));
}

TEST_F(common_conversion_driver_test, connecting_again_keeps_one_connection_and_a_failure_none) {
    connect();
    EXPECT_TRUE(converter_.db2().connected());
    connect();
    EXPECT_TRUE(converter_.db2().connected());
    converter_.db2().set_connection(converter_.db2().get_db_name(), converter_.db2().user(),
                                    u"wrong");
    EXPECT_THROW(connect(), db2_exception);
    EXPECT_FALSE(converter_.db2().connected());
}

struct source_check_case {
    const char* what;
    // Under the fixtures folder; empty for no file name.
    const char* source;
    // False for a case about a file that is not there.
    bool source_exists;
    std::u16string password;
    // Empty when the source opens.
    std::string error;
    std::int32_t level;
    friend void PrintTo(const source_check_case& c, std::ostream* os) { *os << c.what; }
};

class common_source_check_test : public ::testing::TestWithParam<source_check_case> {};

TEST_P(common_source_check_test, opens_the_source_once_or_raises_the_access_error) {
    const source_check_case& c = GetParam();
    const std::u16string source = c.source[0] == '\0' ? std::u16string()
                                  : c.source_exists   ? fixture(c.source)
                                                      : missing_fixture(c.source);
    mervane_convertor converter;
    if (c.error.empty()) {
        EXPECT_NO_THROW(converter.acc().check_acc_base(source, c.password));
        return;
    }
    try {
        converter.acc().check_acc_base(source, c.password);
        ADD_FAILURE() << "no error";
    } catch (const tk_exception& e) {
        EXPECT_NE(e.message().find(c.error), std::string::npos) << e.message();
        EXPECT_EQ(e.level(), c.level);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, common_source_check_test,
    ::testing::Values(
        source_check_case{"jet4", rows_mdb, true, u"", "", 0},
        // Only the engine of every format opens these: it is tried first.
        source_check_case{"access_2007", "access/types2007.accdb", true, u"", "", 0},
        source_check_case{"access_2016", "access/types2016.accdb", true, u"", "", 0},
        source_check_case{"right_password", password_mdb, true, u"password", "", 0},
        source_check_case{"wrong_password", password_mdb, true, u"wrong", "Not a valid password.",
                          0},
        source_check_case{"missing_file", "access/none.mdb", false, u"", "Could not find file", 0},
        source_check_case{"no_file_name", "", false, u"", "code=", tk_exception::level_internal}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(common_source_tables_test, lists_the_user_tables_of_the_source) {
    mervane_convertor converter;
    converter.set_source(fixture("access/linked.mdb"));
    std::vector<std::u16string> tables = {u"left over"};
    converter.get_all_tables(tables);
    // The linked tables are not the source's own.
    EXPECT_EQ(tables, std::vector<std::u16string>{u"Local"});

    converter.set_source(missing_fixture("access/none.mdb"));
    EXPECT_THROW(converter.get_all_tables(tables), tk_exception);
}

TEST(common_source_tables_test, tests_a_query_on_the_source) {
    mervane_convertor converter;
    converter.set_source(fixture(rows_mdb));
    EXPECT_TRUE(converter.test_query(u"SELECT ID, Label FROM Gaps WHERE ID > 5"));
    EXPECT_FALSE(converter.test_query(u"SELECT Nothing FROM Nowhere"));
}

TEST(common_console_reporter_test, prints_progress_and_missing_tables_unless_silent) {
    mervane_convertor converter;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    console_conversion_reporter console(converter, out, err);
    auto read = [](std::FILE* file) {
        std::rewind(file);
        std::string text;
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            text += static_cast<char>(c);
        }
        return text;
    };
    console.on_database(u"/data/a b.mdb", 3);
    console.on_table(u"Orders", 12);
    console.on_missing_table(u"Gone");
    console.on_unexpected_error(std::runtime_error("broken"));
    converter.set_silent(true);
    console.on_table(u"Silent", 1);
    console.on_missing_table(u"Silent");
    EXPECT_EQ(read(out),
              "Converting database /data/a b.mdb(3 tables)\nConverting table Orders(12 records)\n");
    EXPECT_EQ(read(err), "Table Gone not exists\nERROR:\nbroken\n");
    std::fclose(out);
    std::fclose(err);
}

}  // namespace
