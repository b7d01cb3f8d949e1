#pragma once

#include <cstdint>

// What one run did, counted as it goes: the tables of the selection by outcome and the rows
// that reached the destination or were refused by it. A front end reports it at the end of
// the run and derives its verdict from it.
struct conversion_summary {
    // Tables whose copy ran to its end (rows refused for their values included).
    std::uint32_t tables_converted = 0;
    // Tables an error ended, and listed tables the source does not have.
    std::uint32_t tables_failed = 0;
    // Tables left alone on purpose: existing ones in skip mode, linked and system tables.
    std::uint32_t tables_skipped = 0;
    std::uint64_t rows_landed = 0;
    std::uint64_t rows_refused = 0;
    // The run went through its whole selection.
    bool completed = false;

    // Every selected table converted whole, or was left alone on purpose.
    bool whole() const noexcept { return completed && tables_failed == 0 && rows_refused == 0; }
    // Nothing that was asked for reached the destination: every table of the selection
    // failed or is missing, and not one row landed.
    bool nothing_converted() const noexcept {
        return tables_converted == 0 && tables_skipped == 0 && tables_failed != 0 &&
               rows_landed == 0;
    }
};
