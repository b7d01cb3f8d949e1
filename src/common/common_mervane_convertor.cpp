#include "common/common_mervane_convertor.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "common/common_dao_loader.h"
#include "common/common_error_handler.h"
#include "common/common_init_conversion.h"
#include "common/common_table_conversion.h"
#include "dao/dao_database.h"
#include "dao/dao_engine.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"
#include "udb/udb_compare.h"
#include "udb/udb_database.h"
#include "udb/udb_validator.h"

namespace {

constexpr std::u16string_view access_section = u"MS Access settings";
constexpr std::u16string_view destination_format_key = u"destination format";

}  // namespace

mervane_convertor::mervane_convertor() : db2_(*this) {}

mervane_convertor::~mervane_convertor() noexcept = default;

bool mervane_convertor::load_profile(const tk_profile& profile) {
    if (!udb_converter::load_profile(profile) || !db2_.load_profile(profile)) {
        return false;
    }
    if (const std::u16string format = profile.get_value(access_section, destination_format_key);
        !format.empty()) {
        destination_format_ = format == u"1" ? 1 : 0;
    }
    return true;
}

bool mervane_convertor::store_profile(tk_profile& profile) {
    if (!udb_converter::store_profile(profile) || !db2_.store_profile(profile)) {
        return false;
    }
    profile.set_value(access_section, destination_format_key,
                      destination_format_ == 1 ? u"1" : u"0");
    return true;
}

void mervane_convertor::run() {
    TK_TRACE(2, "mervane_convertor::operator()");
    const init_conversion bracket(finished_flag());
    summary_ = conversion_summary{};
    try {
        convert_selection();
        summary_.completed = true;
    } catch (const tk_final_exception&) {
        // The error policy has spoken already.
    } catch (const tk_exception& e) {
        try {
            error_handler::ref().handle(e, true);
        } catch (const tk_final_exception&) {
        }
    } catch (const std::exception& e) {
        TK_TRACE(3, "ERROR:\n%s", e.what());
        if (reporter_ != nullptr) {
            reporter_->on_unexpected_error(e);
        }
    }
}

void mervane_convertor::convert_selection() {
    const std::unique_ptr<udb_database> destination = db2_.open_destination(uppercase_);

    dao_engine access;
    require_dao_version(access);
    acc_.apply_security(access);
    const std::unique_ptr<dao_database> source_database =
        access.open_db(source(), acc_converter_impl::open_run, acc_.db_password());

    // Without a selection, every table, in name order (the list the database keeps).
    if (all_tables_by_default_ && selected_tables().empty() && selection().empty()) {
        selected_tables() = source_database->tables();
    }
    const auto tables = static_cast<std::uint32_t>(selected_tables().size());
    set_table_count(tables);
    TK_WTRACE(3, u"Converting database %s (%d tables)", source().c_str(), static_cast<int>(tables));
    if (reporter_ != nullptr) {
        reporter_->on_database(source(), tables);
    }

    const std::unique_ptr<udb_validator> validator =
        destination->table_name_validator(selected_tables());
    for (const auto& entry : selection()) {
        validator->add_used_name(entry.first);
    }
    // From here on the run walks the selection: each name once, in code-unit order. Access
    // names do not tell case apart, so "orders" after "ORDERS" is the same table.
    // A set of the folded names keeps this linear in the list's length.
    std::unordered_set<std::u16string> listed;
    for (const auto& entry : selection()) {
        listed.insert(udb_fold_case(entry.first));
    }
    for (const std::u16string& name : selected_tables()) {
        if (listed.insert(udb_fold_case(name)).second) {
            selection().try_emplace(name);
        }
    }
    {
        table_conversion tables_of_run(*this, reporter_, uppercase_, *source_database, *destination,
                                       *validator, summary_);
        for (const auto& [name, sql] : selection()) {
            tables_of_run.convert_entry(name, sql);
        }
    }
    error_handler::ref().clear_context();
    set_current_table_index(0);
    set_table_count(0);
}

namespace {

// Opens the source for listing (with its password and workgroup) and hands it to `use`;
// the engine lives as long as the database does.
template <class Use>
auto read_source(const std::u16string& source, acc_converter_impl& acc, Use use) {
    dao_engine access;
    require_dao_version(access);
    access.set_ugl_info(acc.ugl_file(), acc.ugl_user(), acc.ugl_password());
    const std::unique_ptr<dao_database> database =
        access.open_db(source, acc_converter_impl::open_list, acc.db_password());
    return use(*database);
}

}  // namespace

void mervane_convertor::get_all_tables(std::vector<std::u16string>& out) {
    TK_TRACE(2, "mervane_convertor::get_all_tables");
    out = read_source(source(), acc_, [](dao_database& database) { return database.tables(); });
}

void mervane_convertor::get_saved_queries(
    std::vector<std::pair<std::u16string, std::u16string>>& out) {
    TK_TRACE(2, "mervane_convertor::get_saved_queries");
    out = read_source(source(), acc_,
                      [](dao_database& database) { return database.stored_queries(); });
}

mervane_convertor::database_listing mervane_convertor::list_database() {
    TK_TRACE(2, "mervane_convertor::list_database");
    return read_source(source(), acc_, [](dao_database& database) {
        return database_listing{database.table_row_counts(), database.saved_query_kinds()};
    });
}

bool mervane_convertor::test_query(const std::u16string& sql) {
    return acc_.test_query(source(), sql);
}
