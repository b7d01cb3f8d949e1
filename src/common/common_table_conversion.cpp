#include "common/common_table_conversion.h"

#include <memory>
#include <optional>
#include <utility>

#include "common/common_conversion_reporter.h"
#include "common/common_error_handler.h"
#include "tk/text/tk_code_page.h"
#include "tk/text/tk_string.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"
#include "udb/udb_converter.h"
#include "udb/udb_database.h"
#include "udb/udb_recordset.h"
#include "udb/udb_statement_exception.h"
#include "udb/udb_validator.h"

namespace {

const udb_indexes no_indexes;
// How often a table's copy tells the front end how far it is: rarely enough to cost nothing
// per row, often enough for a live count.
constexpr int rows_between_reports = 512;

// Sends the rows still waiting in a table the source cut short, so that they land and the
// refused ones among them are reported; a failure here only reaches the trace log, the
// source's error being the one the user sees.
void flush_after_failure(udb_recordset& destination) {
    try {
        destination.flush();
    } catch (const tk_exception& e) {
        TK_TRACE(3, "The last rows of a failed table could not be sent: %s", e.what());
    }
}

// A server's text ends with blanks where its SQLSTATE was cut off.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) {
        text.pop_back();
    }
    while (!text.empty() && text.front() == ' ') {
        text.erase(text.begin());
    }
    return text;
}

}  // namespace

table_conversion::table_conversion(udb_converter& settings, conversion_reporter* reporter,
                                   bool uppercase, udb_database& source, udb_database& destination,
                                   udb_validator& validator, conversion_summary& summary)
    : settings_(settings),
      reporter_(reporter),
      uppercase_(uppercase),
      source_(source),
      destination_(destination),
      validator_(validator),
      summary_(summary) {
    destination_.set_row_error_sink(this);
}

table_conversion::~table_conversion() {
    destination_.set_row_error_sink(nullptr);
}

void table_conversion::convert_entry(const std::u16string& name, const std::u16string& sql) {
    if (settings_.stop_requested()) {
        TK_TRACE(3, "The run was stopped on request");
        throw tk_final_exception();
    }
    entry_ = &name;
    bool failed = false;
    try {
        switch (convert(name, sql)) {
            case outcome::converted:
                ++summary_.tables_converted;
                break;
            case outcome::skipped:
                ++summary_.tables_skipped;
                break;
            case outcome::missing:
                ++summary_.tables_failed;
                break;
        }
    } catch (const tk_exception& e) {
        // The table stays as far as it got; the next entry converts.
        failed = true;
        ++summary_.tables_failed;
        error_handler& errors = error_handler::ref();
        errors.set_context(name);
        errors.handle(e, false);
    }
    entry_ = nullptr;
    settings_.count_table();
    if (failed && !destination_.connection_works()) {
        error_handler::ref().clear_context();
        throw tk_exception(
            "The connection to the destination database was lost; the run ends here.",
            tk_exception::level_fatal);
    }
}

void table_conversion::on_refused_row(const std::u16string& table, std::int32_t record_number,
                                      const udb_row_exception& error) {
    ++summary_.rows_refused;
    error_handler& errors = error_handler::ref();
    errors.set_context(entry_ != nullptr ? *entry_ : table, record_number);
    errors.handle(error, false);
}

std::u16string table_conversion::destination_name(const std::u16string& name) const {
    std::u16string chosen;
    if (validator_.is_acceptable(name)) {
        chosen = name;
    } else if (std::optional<std::u16string> made = destination_.table_made_from(name)) {
        // The table an earlier run made from this one: a re-run acts on it by its mode
        // instead of making one more copy under a new name.
        chosen = std::move(*made);
    } else {
        chosen = validator_.get_safe_name(name);
    }
    if (uppercase_) {
        chosen = tk_wstring::to_upper(chosen);
    }
    return chosen;
}

bool table_conversion::prepare_existing(const std::u16string& table, bool unfinished) {
    if (!destination_.is_table_exist(table)) {
        return true;
    }
    TK_WTRACE(2, u"Table %s already exists", table.c_str());
    // Skipping a copy an earlier run left unfinished would keep a table that lacks rows as
    // if it were whole: it is made again instead.
    const std::int32_t mode = settings_.mode() == udb_converter::mode_skip && unfinished
                                  ? udb_converter::mode_overwrite
                                  : settings_.mode();
    switch (mode) {
        case udb_converter::mode_overwrite:
            TK_TRACE(2, "Overwrite existing table");
            // Appending to the old rows instead would double them.
            if (!destination_.delete_tab(table)) {
                throw tk_exception("The existing table cannot be dropped to be created again.",
                                   tk_exception::level_error);
            }
            return true;
        case udb_converter::mode_skip:
            TK_TRACE(2, "Skip existing table");
            return false;
        default:
            return true;
    }
}

table_conversion::outcome table_conversion::convert(const std::u16string& name,
                                                    const std::u16string& sql) {
    settings_.set_current_table_name(name);
    settings_.set_current_record(0);
    settings_.set_current_table_records(0);
    source_records_ = 0;

    const bool plain_table = sql.empty();
    // A name of the list that is no table may be a query the Access database keeps: it
    // becomes a table as a query of one's own does.
    const bool stored_query =
        plain_table && !source_.is_table_exist(name) && source_.is_stored_query(name);
    if (plain_table && !stored_query && !source_.is_table_exist(name)) {
        // A link names a table of another database: not "missing", and not converted here.
        if (const std::optional<std::u16string> other = source_.linked_table_source(name)) {
            throw tk_exception(
                tk_wide_to_ansi(u"'" + name + u"' is a linked table: its rows are " + u"kept in " +
                                *other + u"; linked tables are not converted."),
                tk_exception::level_error);
        }
        TK_WTRACE(3, u"Table %s not exists", name.c_str());
        if (reporter_ != nullptr) {
            reporter_->on_missing_table(name);
        }
        return outcome::missing;
    }
    const std::unique_ptr<udb_recordset> source =
        stored_query  ? source_.get_stored_query(name, udb_open_read)
        : plain_table ? source_.get_table(name, udb_open_read)
                      : source_.get_query(name, sql, udb_open_read);
    if (!source) {
        TK_WTRACE(3, u"Skip system/linked table '%s'", name.c_str());
        return outcome::skipped;
    }

    // A list may spell a table in another case than Access stores it; the DB2 name comes
    // from the stored spelling, as it does when the list spells it so.
    const std::u16string& access_name = plain_table ? source->name() : name;
    const std::u16string table = destination_name(access_name);
    // Dropping the table or adding rows to it would spoil the copy another run is making.
    if (const std::optional<std::u16string> copier = destination_.busy_copier(table)) {
        TK_WTRACE(3, u"Table %s is being copied by application %s", table.c_str(), copier->c_str());
        throw tk_exception(
            tk_wide_to_ansi(u"Another conversion is copying rows into the DB2 table " + table +
                            u" now (DB2 application " + *copier +
                            u"): the table is left as it is."),
            tk_exception::level_error);
    }
    // A table made from this source by an earlier run, and whether that run finished it.
    std::optional<udb_table_origin> origin = destination_.table_origin(table);
    if (origin && !udb_equal_ignore_case(origin->source, access_name)) {
        origin.reset();
    }
    const bool unfinished = origin && !origin->finished;
    if (!prepare_existing(table, unfinished)) {
        return outcome::skipped;
    }
    const bool appending = destination_.is_table_exist(table);
    // Until its last row is in, the table says that its copy did not finish, so that a run
    // cut short (killed, a lost connection) is seen as such by the next one. A table of
    // someone else's that rows are appended to is left without a mark.
    // A query the Access database keeps is a query, whether a list names it or a profile
    // gives its text; an earlier run's remark that called it a table still names its copy.
    udb_table_origin mark{access_name, !plain_table || stored_query, false, {}};
    const bool marked = !appending || origin.has_value();
    const std::unique_ptr<udb_recordset> destination =
        appending ? destination_.get_table(table, udb_open_append)
                  : destination_.create_table_from(
                        table, source->schema(),
                        settings_.skip_indexes() ? no_indexes : source->indexes(), mark);
    if (settings_.mode() == udb_converter::mode_merge &&
        !source->schema().conform_to(destination->schema())) {
        throw tk_exception(
            tk_wide_to_ansi(u"The structure of data source does not conform to the destination "
                            u"table."),
            tk_exception::level_error);
    }
    if (table != access_name) {
        TK_WTRACE(2, u"Store generated table name '%s'", table.c_str());
        validator_.add_used_name(table);
        destination_.names_map().add_tn_mapping(access_name, table);
    }
    validator_.add_restricted_name(table);
    if (appending && origin) {
        destination_.set_table_origin(table, mark);
    }
    if (appending && unfinished) {
        destination->restore_lost_identities(source->schema());
    }

    const std::int32_t records = source->record_count();
    source_records_ = records;
    settings_.set_current_table_records(static_cast<std::uint32_t>(records));
    TK_WTRACE(3, u"Converting table %s (%d records)", name.c_str(), static_cast<int>(records));
    if (reporter_ != nullptr) {
        reporter_->on_table(name, records);
    }
    if (unfinished && (appending || settings_.mode() == udb_converter::mode_skip)) {
        TK_WTRACE(3, u"Table %s: an earlier run did not finish its copy", table.c_str());
        if (reporter_ != nullptr) {
            reporter_->on_unfinished_table(table, appending);
        }
    }
    // The rows are read whatever the count says: the count kept in an Access table's
    // definition can lag behind its rows (a file not compacted after a crash), and a table
    // counted 0 would otherwise land empty without a word.
    if (!settings_.definitions_only()) {
        copy_rows(*source, *destination);
    }
    // The last batch goes now, while its refused rows can still be reported.
    try {
        destination->flush();
    } catch (const tk_exception& e) {
        if (e.level() != tk_exception::level_error) {
            throw;
        }
        cut_short_by_destination(e, *destination);
    }
    summary_.rows_landed += destination->rows_landed();
    if (marked) {
        mark.finished = true;
        destination_.set_table_origin(table, mark);
    }
    return outcome::converted;
}

void table_conversion::copy_rows(udb_recordset& source, udb_recordset& destination) {
    std::uint32_t record = 0;
    // A failure of the source ends the table; what was read before it still lands. The
    // destination may still be sending rows read before it: what became of those is told
    // first, and a failure of theirs ends the table as it would have before this read.
    const auto read = [&](auto&& step) {
        try {
            return step();
        } catch (const tk_exception& e) {
            if (e.level() != tk_exception::level_error) {
                throw;
            }
            settle_before_source_failure(destination);
            cut_short_by_source(e, destination);
        }
    };
    read([&] { source.reset(); });
    while (!read([&] { return source.is_eof(); })) {
        if (settings_.stop_requested()) {
            stop_copy(destination);
        }
        TK_TRACE(1, "Converting %d record", static_cast<int>(record));
        const udb_record* row = read([&] { return source.get_item(); });
        if (row == nullptr) {
            throw tk_mail_assertion("../common/udb_conv", __LINE__);
        }
        try {
            destination.append_record(*row);
        } catch (const udb_row_exception& e) {
            // The row is skipped; the rows around it are kept.
            ++summary_.rows_refused;
            error_handler& errors = error_handler::ref();
            errors.set_context(*entry_, static_cast<std::int32_t>(record + 1));
            errors.handle(e, false);
        } catch (const tk_exception& e) {
            // Not about this row's values: no later row of the table would land either.
            if (e.level() != tk_exception::level_error) {
                throw;
            }
            cut_short_by_destination(e, destination);
        }
        read([&] { source.next(); });
        settings_.set_current_record(++record);
        if (reporter_ != nullptr && record % rows_between_reports == 0) {
            reporter_->on_rows(static_cast<std::uint64_t>(record));
        }
    }
}

void table_conversion::settle_before_source_failure(udb_recordset& destination) {
    try {
        destination.settle();
    } catch (const tk_exception& e) {
        if (e.level() != tk_exception::level_error) {
            throw;
        }
        cut_short_by_destination(e, destination);
    }
}

void table_conversion::stop_copy(udb_recordset& destination) {
    TK_WTRACE(3, u"The copy of table %s was stopped on request after %d rows", entry_->c_str(),
              static_cast<int>(settings_.current_record()));
    // The rows read so far land and their refusals are told, as at the end of a table.
    try {
        destination.flush();
    } catch (const tk_exception& e) {
        if (e.level() != tk_exception::level_error) {
            throw;
        }
        cut_short_by_destination(e, destination);
    }
    summary_.rows_landed += destination.rows_landed();
    throw tk_final_exception();
}

void table_conversion::cut_short_by_destination(const tk_exception& cause,
                                                const udb_recordset& destination) {
    summary_.rows_landed += destination.rows_landed();
    throw udb_statement_exception(
        trimmed(cause.message()) +
        " The copy of the table stopped there: " + std::to_string(destination.rows_landed()) +
        " of its " + std::to_string(source_records_) + " rows landed.");
}

void table_conversion::cut_short_by_source(const tk_exception& cause, udb_recordset& destination) {
    flush_after_failure(destination);
    summary_.rows_landed += destination.rows_landed();
    throw tk_exception(trimmed(cause.message()) + " " + std::to_string(destination.rows_landed()) +
                           " of its " + std::to_string(source_records_) +
                           " rows landed; the rest of the table could not be read.",
                       tk_exception::level_error);
}
