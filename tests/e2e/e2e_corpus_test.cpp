// Every database of the corpus (files Microsoft Access made, from other readers' test
// suites: attachments, multi-value and calculated columns, Jet 3 to ACE 16) converted by
// MRVAGENT into db2lite, every local table through a table-list file: each run ends with
// exit code 0, every table lands and nothing is reported, the files encrypted with their
// password (Office encryption) among them.
#include <gtest/gtest.h>

#include <filesystem>

#include "dao/jet/jet_database.h"
#include "dao/jet/jet_engine.h"
#include "e2e_agent.h"
#include "e2e_catalog.h"
#include "support_fixtures.h"
#include "tk/text/tk_utf.h"

namespace {

// The corpus's password, on every file that has one: the Office-encrypted files too.
bool with_password(const std::filesystem::path& file) {
    return file.parent_path().filename() == "encryption" ||
           file.filename().string().find("with-password") != std::string::npos;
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
        std::vector<std::string> arguments = {"--src=" + file.string(), "--schema=" + schema};
        if (with_password(file)) {
            arguments.push_back("--accp=password");
        }
        const auto tables = local_tables(file, with_password(file) ? u";pwd=password" : u"");
        if (tables.empty()) {
            // A list naming no table is refused; a file that has none lists none.
            std::vector<std::string> listing = {"--list", "--src=" + file.string()};
            if (with_password(file)) {
                listing.push_back("--accp=password");
            }
            const process_result listed = destination.run(listing);
            EXPECT_EQ(listed.exit_code, 0) << listed.err;
            EXPECT_EQ(listed.out.find("\ttable, "), std::string::npos) << listed.out;
            continue;
        }
        arguments.push_back("--tab_file=" + destination.table_list("t.txt", tables));
        const process_result result = destination.convert(arguments);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out.find("Error:"), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(catalog_tables(destination.session(), schema).size(), tables.size());
    }
}

// Encrypted by Access 2007 (RC4 through CryptoAPI) and by Access 2010 and later (agile,
// AES-256 and SHA-512): the rows land as the same table saved without a password holds
// them; a wrong password is Access's own refusal, before anything reaches DB2.
TEST(e2e_corpus, office_encrypted_files_convert_with_their_password_and_only_with_it) {
    agent_destination destination;
    const std::string table_list = destination.table_list("t.txt", {"Table1"});
    for (const char* name : {"mdb-reader/encryption/office-agile-4.2.accdb",
                             "mdb-reader/encryption/office-agile-4.4.accdb",
                             "mdb-reader/password/V2010_no-password.accdb"}) {
        SCOPED_TRACE(name);
        const std::string file = corpus_fixture(name);
        if (std::string(name).find("no-password") == std::string::npos) {
            const process_result refused =
                destination.convert({"--src=" + file, "--schema=REFUSED", "--accp=Password",
                                     "--tab_file=" + table_list});
            EXPECT_EQ(refused.exit_code, 255);
            EXPECT_TRUE(has_error_line(refused, "Not a valid password.")) << refused.out;
        }
        const process_result result =
            destination.convert({"--src=" + file, "--schema=ENC", "--accp=password",
                                 "--tab_file=" + table_list, "--mode=0"});
        EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        const db_result rows =
            destination.session().query("SELECT * FROM ENC.\"Table1\" ORDER BY 1");
        ASSERT_EQ(rows.rows.size(), 3u);
        EXPECT_EQ(rows.rows[0][1].text_value, "One");
        EXPECT_EQ(rows.rows[2][0].integer_value, 3);
        EXPECT_EQ(rows.rows[2][1].text_value, "Three");
    }
    EXPECT_TRUE(catalog_tables(destination.session(), "REFUSED").empty());
}

}  // namespace
