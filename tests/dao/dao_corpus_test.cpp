// Every database of the corpus (files Microsoft Access made) opens through dao_engine
// and every row of every listed table reads without error; the Office-encrypted files
// are refused with a DAO error that names the reason; indexes name only the columns the
// schema holds. The password-protected files are
// opened with their password.
#include <gtest/gtest.h>

#include "dao/dao_exception.h"
#include "dao/jet/jet_database.h"
#include "dao_test_support.h"

namespace {

TEST(dao_corpus, every_table_of_every_file_reads_whole) {
    dao_test::scratch_dir scratch;
    auto files = corpus_databases("jackcess");
    for (const char* folder : {"mdb-reader/password", "mdb-reader/encryption"}) {
        for (const auto& file : corpus_databases(folder)) {
            files.push_back(file);
        }
    }
    ASSERT_GT(files.size(), 80u);
    std::size_t tables = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        auto engine = dao_test::make_engine();
        try {
            auto database = engine->open_db(dao_test::wide(file.string()), 1, u"password");
            for (const auto& name : database->tables()) {
                SCOPED_TRACE(dao_test::utf8(name));
                const auto& tabledef =
                    static_cast<dao_database&>(*database).engine_database().tabledef(name);
                if (tabledef.is_linked()) {
                    // An ODBC-linked table is listed, but its rows live in another
                    // database: reading it fails with a DAO error, not with wrong rows.
                    EXPECT_THROW(database->get_table(name, udb_open_read), dao_exception);
                    continue;
                }
                auto recordset = database->get_table(name, udb_open_read);
                ASSERT_NE(recordset, nullptr);
                // Attachment and multi-value columns are left out, and with them the
                // indexes Access keeps on them: every index names converted columns.
                for (const udb_index& index : recordset->indexes()) {
                    for (const std::u16string& field : index.fields) {
                        EXPECT_TRUE(recordset->schema().has_field(field))
                            << dao_test::utf8(index.name) << " on " << dao_test::utf8(field);
                    }
                }
                std::int32_t rows = 0;
                recordset->reset();
                while (!recordset->is_eof()) {
                    const udb_record* record = recordset->get_item();
                    ASSERT_EQ(record->size(), recordset->schema().size());
                    recordset->next();
                    ++rows;
                }
                // The count kept in the definition may lag behind the rows (Access
                // corrects it when it compacts); in these files it never runs ahead.
                EXPECT_GE(rows, recordset->record_count());
                ++tables;
            }
        } catch (const dao_exception& e) {
            ADD_FAILURE() << e.number() << ": " << e.message();
        }
    }
    EXPECT_GT(tables, 100u);
}

// An .accdb encrypted with its password opens only with it, as Access's own refusal says.
TEST(dao_corpus, office_encrypted_files_refuse_another_password) {
    for (const auto& file : corpus_databases("mdb-reader/encryption")) {
        SCOPED_TRACE(file.string());
        auto engine = dao_test::make_engine();
        try {
            engine->open_db(dao_test::wide(file.string()), 1, u"passwort");
            ADD_FAILURE() << "opened";
        } catch (const dao_exception& e) {
            EXPECT_EQ(e.number(), 3031);
            EXPECT_EQ(e.message(), "Not a valid password.");
        }
    }
}

}  // namespace
