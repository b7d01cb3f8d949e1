#include "common/common_console_conversion_reporter.h"

#include <unistd.h>

#include "tk/text/tk_code_page.h"
#include "tk/text/tk_escape.h"
#include "tk/tk_converter.h"

console_conversion_reporter::console_conversion_reporter(const tk_converter& settings,
                                                         std::FILE* out, std::FILE* err)
    : settings_(settings), out_(out), err_(err), live_(::isatty(::fileno(out)) == 1) {}

void console_conversion_reporter::clear_live_line() {
    if (live_shown_) {
        std::fputs("\r\033[K", out_);
        std::fflush(out_);
        live_shown_ = false;
    }
}

void console_conversion_reporter::on_rows(std::uint64_t rows) {
    if (!live_ || settings_.silent()) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (live_shown_ && now - last_draw_ < std::chrono::milliseconds(250)) {
        return;
    }
    last_draw_ = now;
    const double seconds = std::chrono::duration<double>(now - table_start_).count();
    std::fprintf(out_, "\r  %llu of %d rows, %.0f rows/s\033[K",
                 static_cast<unsigned long long>(rows), static_cast<int>(table_records_),
                 seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
    std::fflush(out_);
    live_shown_ = true;
}

// The progress lines have no blank before the parenthesis, unlike their trace lines:
// scripts that read the agent's output expect them so.
void console_conversion_reporter::on_database(const std::u16string& source, std::uint32_t tables) {
    if (settings_.silent()) {
        return;
    }
    clear_live_line();
    std::fprintf(out_, "Converting database %s(%u tables)\n",
                 tk_escape_controls(tk_wide_to_ansi(source), false).c_str(),
                 static_cast<unsigned>(tables));
    std::fflush(out_);
}

void console_conversion_reporter::on_table(const std::u16string& name, std::int32_t records) {
    table_records_ = records;
    table_start_ = std::chrono::steady_clock::now();
    if (settings_.silent()) {
        return;
    }
    clear_live_line();
    std::fprintf(out_, "Converting table %s(%d records)\n",
                 tk_escape_controls(tk_wide_to_ansi(name), false).c_str(),
                 static_cast<int>(records));
    std::fflush(out_);
}

void console_conversion_reporter::on_unfinished_table(const std::u16string& table, bool appended) {
    if (settings_.silent()) {
        return;
    }
    clear_live_line();
    const std::string name = tk_wide_to_ansi(table);
    if (appended) {
        std::fprintf(out_, "Appending to table %s, whose copy an earlier run did not finish\n",
                     name.c_str());
    } else {
        std::fprintf(out_, "Table %s was made again: an earlier run did not finish its copy\n",
                     name.c_str());
    }
    std::fflush(out_);
}

void console_conversion_reporter::on_missing_table(const std::u16string& name) {
    if (settings_.silent()) {
        return;
    }
    clear_live_line();
    std::fprintf(err_, "Table %s not exists\n",
                 tk_escape_controls(tk_wide_to_ansi(name), false).c_str());
    std::fflush(err_);
}

void console_conversion_reporter::on_unexpected_error(const std::exception& error) {
    if (settings_.silent()) {
        return;
    }
    clear_live_line();
    std::fprintf(err_, "ERROR:\n%s\n", tk_escape_controls(error.what()).c_str());
    std::fflush(err_);
}

void console_conversion_reporter::on_summary(const conversion_summary& summary) {
    if (settings_.silent()) {
        return;
    }
    clear_live_line();
    std::fprintf(
        out_,
        "Summary: %u tables converted, %u failed, %u skipped; %llu rows landed, %llu refused\n",
        static_cast<unsigned>(summary.tables_converted),
        static_cast<unsigned>(summary.tables_failed), static_cast<unsigned>(summary.tables_skipped),
        static_cast<unsigned long long>(summary.rows_landed),
        static_cast<unsigned long long>(summary.rows_refused));
    std::fflush(out_);
}
