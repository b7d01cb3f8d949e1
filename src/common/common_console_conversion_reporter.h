#pragma once

#include <cstdio>

#include "common/common_conversion_reporter.h"

class tk_converter;

// The console agent's lines: progress on the standard output, a missing table and an
// unexpected failure on the standard error; nothing while the settings are silent.
class console_conversion_reporter : public conversion_reporter {
  public:
    console_conversion_reporter(const tk_converter& settings, std::FILE* out = stdout,
                                std::FILE* err = stderr);

    void on_database(const std::u16string& source, std::uint32_t tables) override;
    void on_table(const std::u16string& name, std::int32_t records) override;
    void on_missing_table(const std::u16string& name) override;
    // "Appending to table T, whose copy an earlier run did not finish" or "Table T was made
    // again: an earlier run did not finish its copy", on the standard output.
    void on_unfinished_table(const std::u16string& table, bool appended) override;
    void on_unexpected_error(const std::exception& error) override;
    // "Summary: N tables converted, N failed, N skipped; N rows landed, N refused" on the
    // standard output.
    void on_summary(const conversion_summary& summary) override;

  private:
    const tk_converter& settings_;
    std::FILE* out_;
    std::FILE* err_;
};
