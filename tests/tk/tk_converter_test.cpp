#include "tk/tk_converter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support_temp_folder.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

std::string error_of(tk_converter& converter, const std::string& name) {
    try {
        converter.set_logfile(name);
    } catch (const tk_exception& e) {
        EXPECT_EQ(e.level(), 1);
        return e.message();
    }
    return "";
}

TEST(tk_converter_test, set_logfile_names_and_enables_the_trace_log) {
    temp_folder folder;
    const std::string log = folder.write("run.log", "previous run\n");
    tk_trace_log trace_log("", false, 3, false);
    tk_converter converter;
    EXPECT_EQ(error_of(converter, log), "");
    EXPECT_EQ(converter.log_file_name(), log);
    EXPECT_TRUE(trace_log.enabled());
    EXPECT_EQ(trace_log.file_name(), log);
    TK_TRACE(3, "first line");
    EXPECT_EQ(read_file(log), "first line\n");
}

TEST(tk_converter_test, set_logfile_refuses_what_cannot_be_written) {
    temp_folder folder;
    tk_trace_log trace_log("", false, 3, false);
    tk_converter converter;
    EXPECT_EQ(error_of(converter, folder.path("missing/run.log")),
              "Logfile path does not exist.\nPlease verify the correct path was given.");
    EXPECT_FALSE(trace_log.enabled());
    EXPECT_EQ(converter.log_file_name(), "");
    if (geteuid() != 0) {
        const std::string read_only = folder.write("ro.log", "kept");
        chmod(read_only.c_str(), 0444);
        EXPECT_EQ(error_of(converter, read_only),
                  "Logfile name specifies an existing read-only file.");
    }
}

TEST(tk_converter_test, an_empty_log_file_name_only_clears_the_setting) {
    temp_folder folder;
    tk_trace_log trace_log("", false, 3, false);
    tk_converter converter;
    converter.set_logfile(folder.path("a.log"));
    converter.set_logfile("");
    EXPECT_EQ(converter.log_file_name(), "");
    EXPECT_EQ(trace_log.file_name(), folder.path("a.log"));
    EXPECT_TRUE(trace_log.enabled());
}

// Records what a profile carried and whether it was applied.
class recording_converter : public tk_converter {
  public:
    bool load_profile(const tk_profile& profile) override {
        loaded = profile.get_value(u"Generic settings", u"src");
        return true;
    }
    bool store_profile(tk_profile& profile) override {
        profile.set_value(u"Generic settings", u"src", u"/data/a.mdb");
        return true;
    }
    std::u16string loaded = u"untouched";
};

TEST(tk_converter_test, profile_files_round_trip_through_the_virtual_steps) {
    temp_folder folder;
    const std::string file = folder.path("p.mrv");
    const std::u16string path(file.begin(), file.end());
    recording_converter converter;
    converter.store_profile_file(path);
    EXPECT_TRUE(converter.load_profile_file(path));
    EXPECT_EQ(converter.loaded, u"/data/a.mdb");

    recording_converter other;
    EXPECT_FALSE(other.load_profile_file(path + u".missing"));
    EXPECT_EQ(other.loaded, u"untouched");
}

}  // namespace
