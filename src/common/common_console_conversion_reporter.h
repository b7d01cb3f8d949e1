#pragma once

#include <chrono>
#include <cstdio>

#include "common/common_conversion_reporter.h"

class tk_converter;

// The console agent's lines: progress on the standard output, a missing table and an
// unexpected failure on the standard error; nothing while the settings are silent. When the
// standard output is a terminal, a table's line is followed by a live count of its rows,
// redrawn in place at most four times a second and wiped before the next line; a pipe, a
// file and the trace log never see it.
class console_conversion_reporter : public conversion_reporter {
  public:
    console_conversion_reporter(const tk_converter& settings, std::FILE* out = stdout,
                                std::FILE* err = stderr);

    void on_database(const std::u16string& source, std::uint32_t tables) override;
    void on_table(const std::u16string& name, std::int32_t records) override;
    void on_rows(std::uint64_t rows) override;
    void on_missing_table(const std::u16string& name) override;
    // "Appending to table T, whose copy an earlier run did not finish" or "Table T was made
    // again: an earlier run did not finish its copy", on the standard output.
    void on_unfinished_table(const std::u16string& table, bool appended) override;
    void on_unexpected_error(const std::exception& error) override;
    // "Summary: N tables converted, N failed, N skipped; N rows landed, N refused" on the
    // standard output.
    void on_summary(const conversion_summary& summary) override;

    // Wipes the live count, if one is shown, so that a line can be printed; what else
    // prints on the terminal (the error policy's reports) calls it first.
    void clear_live_line();

  private:
    const tk_converter& settings_;
    std::FILE* out_;
    std::FILE* err_;
    bool live_ = false;
    bool live_shown_ = false;
    std::int32_t table_records_ = 0;
    std::chrono::steady_clock::time_point table_start_;
    std::chrono::steady_clock::time_point last_draw_;
};
