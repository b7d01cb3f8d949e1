// Peak memory of a conversion against the number of rows: converts a query over big.mdb
// that repeats the 300,000 rows of Facts `copies` times (a cross join with the first
// `copies` rows of the same table), so that a source of 3,000,000 rows is made when the
// benchmark runs instead of being stored. Prints rows landed, seconds and peak memory (KB).
// With "in-turn" each array is sent by the reading thread when the next row needs its room,
// as before the copy had two threads: the two side by side show what the second one gains.
//   e2e_many_rows_memory BIG_MDB DSN USER SCHEMA COPIES [ARRAY [in-turn]] (password on stdin)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "common/common_console_error_handler.h"
#include "common/common_mervane_convertor.h"
#include "tk/text/tk_utf.h"

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s BIG_MDB DSN USER SCHEMA COPIES [ARRAY] < password\n",
                     argv[0]);
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    const long copies = std::strtol(argv[5], nullptr, 10);
    console_error_handler errors(std::size(agent_error_texts), agent_error_texts, stderr);
    mervane_convertor converter;
    converter.set_source(tk_utf8_to_utf16(argv[1]));
    converter.db2().set_connection(tk_utf8_to_utf16(argv[2]), tk_utf8_to_utf16(argv[3]),
                                   tk_utf8_to_utf16(password));
    converter.db2().set_schema(tk_utf8_to_utf16(argv[4]));
    if (argc > 6) {
        converter.db2().set_array_size(static_cast<std::uint32_t>(std::atoi(argv[6])));
    }
    converter.db2().set_pipelined(argc <= 7 || std::string(argv[7]) != "in-turn");
    // The repeated rows repeat their keys: the table gets no primary key.
    converter.set_skip_indexes(true);
    converter.selection().emplace(
        u"Repeated", tk_utf8_to_utf16("SELECT F.* FROM Facts AS F, Facts AS C WHERE C.ID <= " +
                                      std::to_string(copies)));
    const auto start = std::chrono::steady_clock::now();
    converter.db2().connect_db2_server(converter.db2().get_db_name());
    converter.run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%llu %.2f %ld\n", static_cast<unsigned long long>(converter.summary().rows_landed),
                seconds, usage.ru_maxrss);
    return converter.run_completed() ? 0 : 1;
}
