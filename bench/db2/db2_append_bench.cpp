// Appends N rows (1,000,000 by default) of ten mixed columns through db2_recordset into a
// fresh db2lite database, the way the conversion does: one udb_record refilled per row,
// append_record, flush. Prints the best and median of three runs and the peak memory, to
// set beside db2lite_insert_bench (the same rows put into db2lite by raw 100-row arrays).
//
//   db2_append_bench [rows]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "db2/db2_database.h"
#include "db2/db2_engine.h"
#include "db2/rows/db2_recordset.h"
#include "db2lite_fixture.h"
#include "ole/ole_number_text.h"
#include "tk/text/tk_utf.h"

namespace {

udb_schema facts_schema() {
    udb_schema s;
    s.add(t_ftd(4, u"ID", VT_I4, true, false));
    s.add(t_ftd(40, u"NAME", VT_BSTR, false, false));
    s.add(t_ftd(8, u"AMOUNT", VT_CY, false, false));
    s.add(t_ftd(2, u"QTY", VT_I2, false, false));
    s.add(t_ftd(8, u"BIG", VT_I8, false, false));
    s.add(t_ftd(8, u"PRICE", VT_R8, false, false));
    s.add(t_ftd(8, u"CREATED", VT_DATE, false, false, ole_variant(), 1));
    s.add(t_ftd(1, u"FLAG", VT_BOOL, false, false));
    s.add(t_ftd(20, u"CODE", VT_BSTR, false, false));
    s.add(t_ftd(16, u"DATA", VT_BLOB, false, false));
    return s;
}

// The values of row i, written into the same record each time as a source side does.
class row_source {
  public:
    explicit row_source(const udb_schema& schema) {
        for (const t_ftd* field : schema) {
            record_.add(
                std::make_unique<udb_field>(field->name, field->size, ole_variant(), false, false));
        }
    }

    const udb_record& row(long i) {
        char text[64];
        record_[0].value() = ole_variant(static_cast<int>(i));
        record_[1].value().attach_wstring(widen(text, std::sprintf(text, "Customer %ld", i)));
        record_[2].value() = ole_variant(CY{static_cast<std::int64_t>(i) * 12345});
        record_[3].value() = ole_variant(static_cast<short>(i % 1000));
        record_[4].value() = ole_variant(static_cast<long long>(i) * 1000003);
        record_[5].value() = ole_variant(static_cast<double>(i) * 0.5);
        const int n = static_cast<int>(i);
        record_[6].value() = ole_variant(ole_calendar(2000 + n % 20, 1 + n % 12, 1 + n % 28, n % 24,
                                                      n % 60, (n / 60) % 60, n % 1000));
        record_[7].value() = ole_variant(i % 2 == 0);
        record_[8].value().attach_wstring(widen(text, std::sprintf(text, "C%08lX", i)));
        std::uint8_t bytes[8];
        std::memcpy(bytes, &i, sizeof bytes);
        record_[9].value().attach_binary(sizeof bytes, bytes);
        return record_;
    }

  private:
    std::u16string_view widen(const char* text, int length) {
        for (int k = 0; k < length; ++k) {
            wide_[k] = static_cast<char16_t>(text[k]);
        }
        return std::u16string_view(wide_, static_cast<std::size_t>(length));
    }

    udb_record record_;
    char16_t wide_[64] = {};
};

double append_rows(long rows) {
    db2lite_fixture fixture;
    fixture.use_environment();
    db2_engine engine;
    engine.connect(tk_utf8_to_utf16(fixture.dsn()), tk_utf8_to_utf16(fixture.user()),
                   tk_utf8_to_utf16(fixture.password()));
    engine.create_schema(u"BENCH");
    const std::unique_ptr<db2_database> database = engine.open_db(u"BENCH", u"", u"");
    const udb_schema schema = facts_schema();
    row_source source(schema);

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<udb_recordset> table = database->create_table(u"FACTS", schema, udb_indexes());
    for (long i = 0; i < rows; ++i) {
        table->append_record(source.row(i));
    }
    table->flush();
    table.reset();
    const auto end = std::chrono::steady_clock::now();

    const std::int32_t landed = engine.get_records_count(u"\"BENCH\".\"FACTS\"");
    if (landed != rows) {
        std::fprintf(stderr, "only %d of %ld rows landed\n", landed, rows);
        std::exit(1);
    }
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::vector<double> seconds;
    try {
        for (int run = 0; run < 3; ++run) {
            seconds.push_back(append_rows(rows));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    std::sort(seconds.begin(), seconds.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("db2_recordset append, %ld rows of 10 columns into db2lite:\n", rows);
    std::printf("  best %.3f s, median %.3f s (%.0f rows/s at the median)\n", seconds[0],
                seconds[1], static_cast<double>(rows) / seconds[1]);
    std::printf("  peak memory %ld KiB\n", usage.ru_maxrss);
    return 0;
}
