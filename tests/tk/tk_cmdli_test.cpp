#include "tk/settings/tk_cmdli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tk/tk_exception.h"

namespace {

const tk_cmdli_option options[] = {
    {"--help", 2}, {"--mode=", 4}, {"--silent", 7}, {"--src=", 9}, {"", -1},
};

struct reading {
    std::vector<int> codes;
    std::vector<std::string> values;
    int unrecognised = 0;
};

reading read_all(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    reading result;
    tk_cmdli reader(static_cast<int>(argv.size()), argv.data(), options);
    for (; reader.has_more(); reader.next()) {
        result.codes.push_back(reader.code());
        result.values.emplace_back(reader.value());
    }
    result.unrecognised = reader.unrecognised_count();
    return result;
}

TEST(tk_cmdli_test, the_first_matching_prefix_wins) {
    const reading r = read_all({"--silentX", "--helpme", "--mode", "--mode=2", "--src=a=b.mdb",
                                "--SRC=x", "-src=y", "src=z", ""});
    EXPECT_EQ(r.codes, (std::vector<int>{7, 2, -1, 4, 9, -1, -1, -1, -1}));
    EXPECT_EQ(r.values[0], "X");
    EXPECT_EQ(r.values[3], "2");
    EXPECT_EQ(r.values[4], "a=b.mdb");
    EXPECT_EQ(r.unrecognised, 5);
}

TEST(tk_cmdli_test, no_arguments_reads_nothing) {
    const reading r = read_all({});
    EXPECT_TRUE(r.codes.empty());
    EXPECT_EQ(r.unrecognised, 0);
}

TEST(tk_cmdli_test, a_21st_unrecognised_argument_is_an_internal_error) {
    EXPECT_EQ(read_all(std::vector<std::string>(20, "x")).unrecognised, 20);
    try {
        read_all(std::vector<std::string>(21, "x"));
        FAIL();
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.message(), "Internal error: \ncode=" +
                                   tk_mail_assertion::location_code("..\\TK/tk_cmdli", 52));
    }
}

}  // namespace
