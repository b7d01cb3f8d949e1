// Every database of the corpus (files Microsoft Access made, from other readers' test
// suites: attachments, multi-value and calculated columns, Jet 3 to ACE 16) converted by
// MRVAGENT into db2lite, every local table through a table-list file: each run ends with
// exit code 0, every table lands and nothing is reported. The Office-encrypted files are
// refused with their own message.
#include <gtest/gtest.h>

#include <filesystem>

#include "dao/jet/jet_database.h"
#include "dao/jet/jet_engine.h"
#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "support_fixtures.h"
#include "tk/text/tk_utf.h"

namespace {

bool office_encrypted(const std::filesystem::path& file) {
    // An .accdb with a database password is encrypted by Office too.
    return file.parent_path().filename() == "encryption" ||
           file.filename() == "V2010_with-password.accdb";
}

// The local tables a user sees: neither system nor linked.
std::vector<std::string> local_tables(const std::filesystem::path& file,
                                      const std::u16string& connect) {
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(file.string(), false, true, connect);
    std::vector<std::string> names;
    for (const auto& table : database->tabledefs()) {
        if (!table->is_system() && !table->is_linked()) {
            names.push_back(tk_utf16_to_utf8(table->name()));
        }
    }
    return names;
}

TEST(e2e_corpus, every_local_table_of_every_file_converts_without_an_error) {
    agent_destination destination;
    const auto files = corpus_databases();
    ASSERT_GT(files.size(), 80u);
    int number = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string schema = "C" + std::to_string(++number);
        const bool with_password =
            file.filename().string().find("with-password") != std::string::npos;
        std::vector<std::string> arguments = {"--src=" + file.string(), "--schema=" + schema};
        if (with_password) {
            arguments.push_back("--accp=password");
        }
        if (office_encrypted(file)) {
            arguments.push_back("--tab_file=" + destination.table_list("t.txt", {"Table1"}));
            const process_result result = destination.convert(arguments);
            EXPECT_EQ(result.exit_code, 255);
            EXPECT_NE(result.out.find("this format is not supported"), std::string::npos)
                << result.out;
            continue;
        }
        const auto tables = local_tables(file, with_password ? u";pwd=password" : u"");
        arguments.push_back("--tab_file=" + destination.table_list("t.txt", tables));
        const process_result result = destination.convert(arguments);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out.find("Error:"), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(catalog_tables(destination.session(), schema).size(), tables.size());
    }
}

}  // namespace
