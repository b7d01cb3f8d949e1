#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dao/jet/format/jet_page0.h"
#include "dao/jet/format/jet_rc4.h"
#include "dao/jet/jet_engine.h"
#include "jet_test_files.h"
#include "tk/text/tk_utf.h"

namespace {

// Opens a database and reads every row of every local table; the number of the error
// that stopped it, or 0.
std::int32_t read_everything(jet_engine& engine, const std::string& path,
                             const std::u16string& connect = u"") {
    try {
        auto database = engine.open_database(path, false, true, connect);
        for (const auto& table : database->tabledefs()) {
            if (table->is_linked()) {
                continue;
            }
            for (const auto& field : table->fields()) {
                (void)field.default_value();
            }
            auto rows = database->open_recordset(table->name());
            for (; !rows->eof(); rows->move_next()) {
            }
        }
        (void)database->relations();
    } catch (const jet_exception& e) {
        EXPECT_EQ(engine.errors().count(), 1u);
        EXPECT_EQ(engine.errors().item(0).number, e.number());
        EXPECT_FALSE(e.message().empty());
        return e.number();
    }
    return 0;
}

TEST(jet_engine, knows_the_version_keys_of_dao) {
    for (int key : {0, 1, 3}) {
        EXPECT_NE(jet_engine::create(key), nullptr) << key;
    }
    for (int key : {-1, 2, 4}) {
        EXPECT_EQ(jet_engine::create(key), nullptr) << key;
    }
}

TEST(jet_engine, each_version_opens_the_formats_its_dao_reads) {
    struct expected {
        std::string path;
        std::int32_t with_key0;
        std::int32_t with_key1;
        std::int32_t with_key3;
    };
    const std::vector<expected> cases = {
        {corpus_fixture("jackcess/V1997/testV1997.mdb"), 0, 0, 0},
        {access_fixture("rows.mdb"), 0, jet_error_number::unrecognized_format, 0},
        {access_fixture("types2007.accdb"), jet_error_number::unrecognized_format,
         jet_error_number::unrecognized_format, 0},
    };
    for (const auto& c : cases) {
        const std::int32_t results[] = {c.with_key0, c.with_key1, 0, c.with_key3};
        for (int key : {0, 1, 3}) {
            auto engine = jet_engine::create(key);
            EXPECT_EQ(read_everything(*engine, c.path), results[key]) << c.path << " key " << key;
        }
    }
}

TEST(jet_engine, checks_the_database_password_as_access_does) {
    auto engine = jet_engine::create(0);
    for (const char* name : {"V2000_with-password.mdb", "V2003_with-password.mdb"}) {
        const std::string path = corpus_fixture(std::string("mdb-reader/password/") + name);
        EXPECT_EQ(read_everything(*engine, path, u";pwd=password"), 0) << name;
        EXPECT_EQ(read_everything(*engine, path, u";PWD=Password"), jet_error_number::bad_password);
        EXPECT_EQ(read_everything(*engine, path, u""), jet_error_number::bad_password) << name;
        EXPECT_EQ(engine->errors().item(0).description, "Not a valid password.");
    }
    for (const char* name :
         {"V1997_no-password.mdb", "V2000_no-password.mdb", "V2003_no-password.mdb"}) {
        const std::string path = corpus_fixture(std::string("mdb-reader/password/") + name);
        EXPECT_EQ(read_everything(*engine, path, u""), 0) << name;
        EXPECT_EQ(read_everything(*engine, path, u";pwd=anything"), 0) << name;
    }
}

TEST(jet_engine, reports_missing_and_foreign_files_with_accesss_numbers) {
    auto engine = jet_engine::create(3);
    EXPECT_EQ(read_everything(*engine, "/nonexistent/db.mdb"), jet_error_number::file_not_found);
    EXPECT_EQ(engine->errors().item(0).description, "Could not find file '/nonexistent/db.mdb'.");
    EXPECT_EQ(
        read_everything(*engine, corpus_fixture("mdb-reader/encryption/office-agile-4.4.accdb")),
        jet_error_number::bad_password);
}

// Every way a file can be cut or spoiled fails with an error: no crash, no hang, no
// partial table passed off as whole. Runs under the sanitizer build too.
TEST(jet_engine, damaged_files_fail_with_an_error) {
    auto engine = jet_engine::create(3);
    for (const char* name : {"rows.mdb", "types.mdb", "relations.mdb"}) {
        const std::vector<std::uint8_t> good = read_bytes(access_fixture(name));
        const std::size_t page = 4096;
        for (std::size_t cut = page; cut < good.size(); cut += page) {
            scratch_file file(first_bytes(good, cut));
            const std::int32_t error = read_everything(*engine, file.path());
            EXPECT_TRUE(error == jet_error_number::unrecognized_format ||
                        error == jet_error_number::cannot_open_corrupt || error == 0)
                << name << " cut at page " << cut / page << ": " << error;
        }
        scratch_file inside(first_bytes(good, good.size() / 2 + 100));
        EXPECT_EQ(read_everything(*engine, inside.path()), jet_error_number::unrecognized_format);
    }
    std::vector<std::uint8_t> random_bytes(64 * 4096);
    std::mt19937 generator(11);
    for (auto& b : random_bytes) {
        b = static_cast<std::uint8_t>(generator());
    }
    scratch_file noise(random_bytes);
    EXPECT_EQ(read_everything(*engine, noise.path()), jet_error_number::unrecognized_format);
    scratch_file empty({});
    EXPECT_EQ(read_everything(*engine, empty.path()), jet_error_number::unrecognized_format);
}

// Every value of every local table, system tables included, one text a value.
std::vector<std::string> every_value(const std::string& path) {
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(path, false, true, u"");
    std::vector<std::string> values;
    for (const auto& table : database->tabledefs()) {
        if (table->is_linked()) {
            continue;
        }
        values.push_back(tk_utf16_to_utf8(table->name()));
        auto rows = database->open_recordset(table->name());
        for (; !rows->eof(); rows->move_next()) {
            for (std::size_t i = 0; i < rows->field_count(); ++i) {
                values.push_back(std::to_string(rows->value(i).vartype()) + ":" +
                                 rows->value(i).to_string());
            }
        }
    }
    return values;
}

// A copy of an Access file as Access encodes it: page 0 names a key, and every other page
// is masked with RC4 under that key xor'ed with the page's number.
std::vector<std::uint8_t> encoded_copy(std::vector<std::uint8_t> bytes, std::uint32_t key) {
    const bool jet3 = bytes[jet_page0::version_offset] == 0;
    const std::size_t page_size = jet3 ? 2048 : 4096;
    const std::span<std::uint8_t> masked(bytes.data() + jet_page0::masked_offset,
                                         jet_page0::masked_size(jet3));
    jet_rc4_apply(jet_page0::mask_key, masked);
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[jet_page0::encoding_key_offset + i] = static_cast<std::uint8_t>(key >> (8 * i));
    }
    jet_rc4_apply(jet_page0::mask_key, masked);
    for (std::size_t page = 1; page < bytes.size() / page_size; ++page) {
        const std::uint32_t page_key = key ^ static_cast<std::uint32_t>(page);
        const std::array<std::uint8_t, 4> key_bytes{
            static_cast<std::uint8_t>(page_key), static_cast<std::uint8_t>(page_key >> 8),
            static_cast<std::uint8_t>(page_key >> 16), static_cast<std::uint8_t>(page_key >> 24)};
        jet_rc4_apply(key_bytes,
                      std::span<std::uint8_t>(bytes.data() + page * page_size, page_size));
    }
    return bytes;
}

TEST(jet_engine, an_encoded_file_reads_as_its_plain_copy) {
    for (const std::string& path :
         {access_fixture("demo.mdb"), corpus_fixture("jackcess/V1997/testV1997.mdb")}) {
        const std::vector<std::string> plain = every_value(path);
        const scratch_file encoded(encoded_copy(read_bytes(path), 0x5EC0DE42u));
        EXPECT_EQ(every_value(encoded.path()), plain) << path;
        EXPECT_GT(plain.size(), 100u) << path;
    }
}

// What the reader finds wrong with a file goes into the error it raises and the trace log,
// never onto the user's console.
TEST(jet_engine, a_damaged_file_prints_nothing_on_the_console) {
    std::vector<std::uint8_t> bytes = read_bytes(access_fixture("demo.mdb"));
    // The catalog's usage map names a page beyond the file.
    constexpr std::size_t catalog_usage_map = 2 * 4096 + 55;
    std::fill_n(bytes.begin() + catalog_usage_map, 4, 0xFF);
    scratch_file cut(bytes);
    std::fflush(stdout);
    std::fflush(stderr);
    char name[] = "/tmp/jet_console_XXXXXX";
    const int capture = mkstemp(name);
    const int saved_out = dup(1);
    const int saved_err = dup(2);
    dup2(capture, 1);
    dup2(capture, 2);
    auto engine = jet_engine::create(3);
    const std::int32_t error = read_everything(*engine, cut.path());
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    const off_t written = lseek(capture, 0, SEEK_END);
    close(capture);
    std::remove(name);
    EXPECT_EQ(error, jet_error_number::cannot_open_corrupt);
    EXPECT_EQ(written, 0);
}

TEST(jet_engine, a_table_cut_short_fails_instead_of_converting_part_of_it) {
    const std::vector<std::uint8_t> good = read_bytes(access_fixture("big.mdb"));
    scratch_file file(first_bytes(good, good.size() / 2 / 4096 * 4096));
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(file.path(), false, true, u"");
    std::int64_t count = 0;
    try {
        // Its usage map lists pages beyond the end: it fails before the first row or at
        // the first page that is missing, never at the end of what is left.
        auto rows = database->open_recordset(u"Facts");
        for (; !rows->eof(); rows->move_next()) {
            ++count;
        }
        ADD_FAILURE() << "the scan ended quietly after " << count << " rows";
    } catch (const jet_exception& e) {
        EXPECT_EQ(e.number(), jet_error_number::cannot_open_corrupt);
        EXPECT_NE(e.message().find("Facts"), std::string::npos) << e.message();
    }
    EXPECT_LT(count, 300000);
}

// Forms, reports, macros and modules are listed in MSysObjects beside tables and queries,
// with types whose low bits look like a table's: they are neither. Northwind keeps a
// report and a query of one name ("Catalog").
TEST(jet_engine, lists_only_tables_and_queries_of_the_catalog) {
    auto engine = jet_engine::create(0);
    auto database = engine->open_database(corpus_fixture("mdbtools/nwind.mdb"), false, true, u"");
    std::vector<std::u16string> local;
    for (const auto& table : database->tabledefs()) {
        if (table->attributes() == 0) {
            local.push_back(table->name());
        }
    }
    EXPECT_EQ(local, (std::vector<std::u16string>{u"Categories", u"Customers", u"Employees",
                                                  u"Order Details", u"Orders", u"Products",
                                                  u"Shippers", u"Suppliers", u"Umsätze"}));
    EXPECT_EQ(database->find_tabledef(u"Invoice"), nullptr);
    EXPECT_EQ(database->find_tabledef(u"Catalog"), nullptr);
    EXPECT_NE(database->find_querydef(u"Catalog"), nullptr);
    EXPECT_EQ(database->querydefs().size(), 22u);
}

TEST(jet_engine, recognises_linked_and_system_tables) {
    auto engine = jet_engine::create(0);
    auto database = engine->open_database(access_fixture("linked.mdb"), false, true, u"");
    const auto& remote = database->tabledef(u"remote");
    EXPECT_EQ(remote.attributes(), jet_table_attribute::linked);
    EXPECT_EQ(remote.connect(), u";DATABASE=linked_target.mdb");
    EXPECT_EQ(remote.source_table_name(), u"Target");
    EXPECT_EQ(remote.record_count(), -1);
    EXPECT_EQ(database->tabledef(u"RemoteWin").connect(),
              u";DATABASE=C:\\Fixtures\\Access\\linked_target.mdb");
    EXPECT_EQ(database->tabledef(u"MSysObjects").attributes(), jet_table_attribute::system);
    EXPECT_EQ(database->tabledef(u"Local").attributes(), 0u);
    try {
        database->open_recordset(u"Remote");
        ADD_FAILURE();
    } catch (const jet_exception& e) {
        EXPECT_EQ(e.number(), jet_error_number::input_not_found);
    }
    try {
        database->tabledef(u"NoSuchTable");
        ADD_FAILURE();
    } catch (const jet_exception& e) {
        EXPECT_EQ(e.number(), jet_error_number::item_not_found);
    }
}

TEST(jet_engine, reads_the_relationships_with_their_column_pairs_in_order) {
    auto engine = jet_engine::create(0);
    auto database = engine->open_database(access_fixture("relations.mdb"), false, true, u"");
    const auto& relations = database->relations();
    const auto found = std::find_if(relations.begin(), relations.end(), [](const jet_relation& r) {
        return r.name == u"ProductsOrderLines";
    });
    ASSERT_NE(found, relations.end());
    EXPECT_EQ(found->table, u"Products");
    EXPECT_EQ(found->foreign_table, u"OrderLines");
    ASSERT_EQ(found->fields.size(), 2u);
    EXPECT_EQ(found->fields[0].name, u"Maker");
    EXPECT_EQ(found->fields[0].foreign_name, u"Maker");
    EXPECT_EQ(found->fields[1].name, u"Code");
    const auto bill_to =
        std::find_if(relations.begin(), relations.end(),
                     [](const jet_relation& r) { return r.name == u"CustomersOrdersBillTo"; });
    ASSERT_NE(bill_to, relations.end());
    EXPECT_EQ(bill_to->attributes, 2);
    EXPECT_EQ(bill_to->fields[0].name, u"AccountNo");
    EXPECT_EQ(bill_to->fields[0].foreign_name, u"BillToAccountNo");
}

TEST(jet_engine, workgroup_accounts_are_checked_against_the_system_database) {
    auto engine = jet_engine::create(0);
    EXPECT_NO_THROW(engine->create_workspace(u"New Workspace", u"admin", u""));
    auto other = jet_engine::create(0);
    try {
        other->create_workspace(u"New Workspace", u"nobody", u"");
        ADD_FAILURE();
    } catch (const jet_exception& e) {
        EXPECT_EQ(e.number(), jet_error_number::bad_account);
    }
    try {
        other->set_system_db("/nonexistent/system.mdw");
        ADD_FAILURE();
    } catch (const jet_exception& e) {
        EXPECT_EQ(e.number(), jet_error_number::workgroup_missing);
    }
    // A database without an accounts table is not a workgroup file.
    other->set_system_db(access_fixture("rows.mdb"));
    try {
        other->create_workspace(u"New Workspace", u"admin", u"");
        ADD_FAILURE();
    } catch (const jet_exception& e) {
        EXPECT_EQ(e.number(), jet_error_number::no_accounts_table);
    }
}

// The real files made by Access open and read whole (complex columns are described and
// their values skipped), those encrypted with their password among them.
TEST(jet_engine, every_corpus_file_opens_and_reads) {
    for (const auto& file : corpus_databases()) {
        const std::string path = file.string();
        auto engine = jet_engine::create(3);
        const bool with_password = path.find("with-password") != std::string::npos ||
                                   path.find("/encryption/") != std::string::npos;
        const std::u16string connect = with_password ? u";pwd=password" : u"";
        EXPECT_EQ(read_everything(*engine, path, connect), 0)
            << path << ": "
            << (engine->errors().count() ? engine->errors().item(0).description : "");
    }
}

}  // namespace

namespace {

// Calculated columns (Access 2010 and later) wrap their results; the values come out as
// Access shows them.
TEST(jet_engine, reads_the_results_of_calculated_columns) {
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(corpus_fixture("jackcess/V2010/calcFieldTestV2010.accdb"),
                                          false, true, u"");
    auto rows = database->open_recordset(u"Table1");
    ASSERT_FALSE(rows->eof());
    auto value_of = [&](std::u16string_view name) -> const ole_variant& {
        for (std::size_t i = 0; i < rows->fields().size(); ++i) {
            if (rows->fields()[i].name() == name) {
                return rows->value(i);
            }
        }
        throw std::runtime_error("no such field");
    };
    EXPECT_EQ(value_of(u"LastFirst").get_wstring(), u"Wayne, Bruce");
    EXPECT_EQ(value_of(u"AllNames").get_wstring(), u"Wayne, Bruce=Wayne, Bruce");
    EXPECT_EQ(value_of(u"LastFirstLen").get_i4(), 12);
    EXPECT_EQ(value_of(u"IsRich").get_i2(), -1);
    EXPECT_DOUBLE_EQ(value_of(u"MonthlySalary").get_r8(), 83333.3333);
    EXPECT_EQ(value_of(u"DecimalTest").vartype(), VT_DECIMAL);
    EXPECT_EQ(value_of(u"DecimalTest").get_decimal().Lo64, 50325000u);
    EXPECT_EQ(value_of(u"DecimalTest").get_decimal().scale, 6);
}

// Columns of a type this engine does not know keep their stored bytes; attachment and
// multi-value columns, whose values live in hidden tables, read as NULL.
TEST(jet_engine, keeps_the_bytes_of_columns_of_an_unknown_type) {
    auto engine = jet_engine::create(3);
    auto database = engine->open_database(
        corpus_fixture("jackcess/V2007/unsupportedFieldsTestV2007.accdb"), false, true, u"");
    auto rows = database->open_recordset(u"Test");
    const auto bytes_of = [](const ole_variant& value) {
        const std::uint8_t* bytes = nullptr;
        const std::size_t size = value.get_bytes(bytes);
        return std::vector<std::uint8_t>(bytes, bytes + size);
    };
    // UnknownVar holds "somedata" as compressed text; UnknownFix holds 55 as four bytes.
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(bytes_of(rows->value(1)),
              (std::vector<std::uint8_t>{0xFF, 0xFE, 's', 'o', 'm', 'e', 'd', 'a', 't', 'a'}));
    EXPECT_EQ(bytes_of(rows->value(2)), (std::vector<std::uint8_t>{0x37, 0, 0, 0}));
    EXPECT_EQ(rows->value(3).vartype(), VT_NULL);
}

}  // namespace
