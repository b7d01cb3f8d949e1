// Writes each fuzz target's seed corpus from the Access fixtures: table definitions,
// property blobs, page 0s, data and long-value pages, small whole files; and a few
// profiles, table lists and SQL statements of each dialect.
//
// Usage: fuzz_seeds OUTPUT_FOLDER (a folder per target is created in it).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dao/jet/jet_engine.h"
#include "fuzz_file.h"

namespace fs = std::filesystem;

namespace {

fs::path output;
int written = 0;

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = output / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
    ++written;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string flag(bool jet3) {
    return std::string(1, jet3 ? '\x01' : '\x00');
}

// Definitions and property blobs, through the engine.
void engine_seeds(const fs::path& path, const std::string& stem) {
    auto engine = jet_engine::create(3);
    try {
        auto database = engine->open_database(path.string(), false, true, u"");
        const bool jet3 = database->header().is_jet3();
        int n = 0;
        for (const auto& table : database->tabledefs()) {
            if (table->is_linked()) {
                continue;
            }
            const auto bytes = table->file()->pages->read_table_definition(table->page());
            if (!bytes.empty()) {
                seed("table_definition", stem + "_" + std::to_string(n++),
                     flag(jet3) + as_text(bytes));
            }
        }
        auto rows = database->open_recordset(u"MSysObjects");
        std::size_t lv_prop = rows->field_count();
        for (std::size_t i = 0; i < rows->field_count(); ++i) {
            if (rows->fields()[i].name() == u"LvProp") {
                lv_prop = i;
            }
        }
        for (n = 0; lv_prop < rows->field_count() && !rows->eof(); rows->move_next()) {
            const std::uint8_t* bytes = nullptr;
            const std::size_t size = rows->value(lv_prop).get_bytes(bytes);
            if (size > 0) {
                seed("properties", stem + "_" + std::to_string(n++),
                     flag(jet3) + std::string(reinterpret_cast<const char*>(bytes), size));
            }
        }
    } catch (const std::exception&) {
        // A file the engine refuses still gives its raw pages.
    }
}

void page_seeds(const std::string& bytes, const std::string& stem, bool rows_base) {
    if (bytes.size() < 0x15) {
        return;
    }
    const bool jet3 = bytes[0x14] == 0;
    const std::size_t page_size = jet3 ? 2048 : 4096;
    seed("page0_password", stem, bytes.substr(0, page_size));
    // An .accdb's encryption header, where it has one: its length at 0x299, then its bytes.
    constexpr std::size_t header_at = 0x299;
    if (page_size == 4096 && bytes.size() >= page_size) {
        const std::size_t length = static_cast<std::uint8_t>(bytes[header_at]) |
                                   (static_cast<std::uint8_t>(bytes[header_at + 1]) << 8);
        if (length > 0 && header_at + 2 + length <= page_size) {
            seed("office_encryption", stem, bytes.substr(header_at + 2, length));
        }
    }
    for (std::size_t at = page_size; rows_base && at + page_size <= bytes.size(); at += page_size) {
        if (bytes[at] != 0x01) {
            continue;
        }
        const std::string page = bytes.substr(at, page_size);
        const std::string name = stem + "_" + std::to_string(at / page_size);
        if (page.compare(4, 4, "LVAL") == 0) {
            if (jet3) {
                continue;
            }
            // A single-page value: row 0 of the page, whole.
            const std::size_t start =
                (static_cast<std::uint8_t>(page[14]) | static_cast<std::uint8_t>(page[15]) << 8) &
                0x1FFF;
            const std::size_t length = page_size - start;
            std::string field(12, '\0');
            field[0] = static_cast<char>(length);
            field[1] = static_cast<char>(length >> 8);
            field[3] = 0x40;
            seed("long_values", name, std::string(1, '\0') + field + page);
        } else {
            seed("rows", name, flag(jet3) + page);
        }
    }
}

void text_seeds() {
    seed("profile", "full",
         "[DB2 settings]\r\nuser=DEMO\r\nschema=VELO\r\npassword=secret\r\n\r\n[Generic "
         "settings]\r\n"
         "dest=MRVDEMO\r\nmode=0\r\nonly definitions=0\r\n\r\n[MS Access settings]\r\n"
         "source=/tmp/demo.mdb\r\nworkgroup=\r\n\r\n[Selected Tables]\r\nCustomers=\r\n"
         "Order Details=\r\n\r\n[Available Queries]\r\nTop=SELECT TOP 5 * FROM Orders\r\n");
    seed("profile", "bom", "\xEF\xBB\xBF[Generic settings]\nmode=3\n[Selected Tables]\nA\n");
    seed("profile", "utf16", std::string("\xFF\xFE[\0G\0]\0\n\0", 10));
    seed("table_list", "utf8", "Customers\nOrder Details\n\nProducts\r\nStraße\n");
    seed("table_list", "bom",
         "\xEF\xBB\xBF"
         "Customers\n");
    seed("table_list", "utf16le",
         std::string("\xFF\xFE"
                     "A\0\n\0B\0\r\0\n\0",
                     12));
    seed("table_list", "utf16be", std::string("\xFE\xFF\0A\0\n\0B", 8));
    const char* jet_sql[] = {
        "SELECT * FROM Orders",
        ("SELECT TOP 5 DISTINCTROW [Order ID], Customers.[Company Name] FROM Orders INNER JOIN "
         "Customers ON Orders.CustomerID = Customers.ID WHERE OrderDate > #1/1/1995# ORDER BY 1 "
         "DESC"),
        "SELECT IIf([Qty] > 10, 'big', 'small') & ' ' & Nz([Note], '') AS Label FROM Lines",
        "SELECT Name FROM T WHERE Name LIKE 'A*' OR Name LIKE '[A-C]?' AND Flag = True",
        "SELECT Count(*) AS N, Year(d) FROM T GROUP BY Year(d) HAVING Count(*) > 1",
        "SELECT a FROM T WHERE a IN (SELECT b FROM U) UNION ALL SELECT c FROM V",
        "PARAMETERS p Long; SELECT * FROM T WHERE id = p",
        "SELECT Left(s, 3), Mid(s, 2, 4), UCase(s), Len(s), 7 \\ 2, 7 MOD 2, 2 ^ 8 FROM T",
        "SELECT T.* FROM T LEFT JOIN U ON (T.a = U.a AND T.b = U.b)",
    };
    int n = 0;
    for (const char* sql : jet_sql) {
        seed("jet_sql", "q" + std::to_string(n++), sql);
    }
    const char* db2_sql[] = {
        ("CREATE TABLE \"VELO\".\"Orders\" (\"ID\" INTEGER NOT NULL GENERATED BY DEFAULT AS "
         "IDENTITY (START WITH 1), \"Name\" VARCHAR(50) DEFAULT 'x', \"Amount\" DECIMAL(19,4), "
         "\"When\" TIMESTAMP, \"Data\" BLOB(1M), PRIMARY KEY (\"ID\"))"),
        "INSERT INTO VELO.T (A, B, C) VALUES (?, ?, ?)",
        ("SELECT TABNAME, COLCOUNT FROM SYSCAT.TABLES WHERE TABSCHEMA = 'VELO' ORDER BY 1 "
         "FETCH FIRST 10 ROWS ONLY"),
        "ALTER TABLE VELO.T ALTER COLUMN ID RESTART WITH 1001",
        "CREATE UNIQUE INDEX VELO.IX1 ON VELO.T (A ASC, B DESC)",
        "DROP TABLE VELO.T",
        "CREATE SCHEMA VELO",
        "UPDATE VELO.T SET A = A + 1 WHERE B IS NOT NULL AND C LIKE 'a%'",
        "DELETE FROM VELO.T WHERE A IN (SELECT X FROM VELO.U)",
        "GRANT SELECT, INSERT ON TABLE VELO.T TO USER BOB",
        "SELECT COUNT(*), MAX(X), COALESCE(Y, 0) FROM VELO.T GROUP BY Z HAVING COUNT(*) > 1",
        "VALUES (CURRENT TIMESTAMP, X'0AFF', 1.5E3, -7)",
    };
    n = 0;
    for (const char* sql : db2_sql) {
        seed("db2lite_sql", "s" + std::to_string(n++), sql);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    output = argv[1];
    const fs::path fixtures = MRV_FIXTURES_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(fixtures)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() ||
            (extension != ".mdb" && extension != ".accdb" && extension != ".mdw")) {
            continue;
        }
        const std::string relative = fs::relative(entry.path(), fixtures).string();
        std::string stem = relative;
        for (char& c : stem) {
            if (c == '/' || c == '.') {
                c = '_';
            }
        }
        const std::string bytes = fuzz_fixture_bytes(relative);
        engine_seeds(entry.path(), stem);
        const bool rows_base =
            relative == "access/types.mdb" || relative == "corpus/jackcess/V1997/testV1997.mdb";
        page_seeds(bytes, stem, rows_base);
        if (bytes.size() <= 512 * 1024) {
            seed("open_read", stem, bytes);
        }
    }
    text_seeds();
    std::printf("%d seeds written to %s\n", written, output.c_str());
    return 0;
}
