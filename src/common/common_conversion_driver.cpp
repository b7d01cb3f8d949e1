#include <memory>

#include "common/common_dao_loader.h"
#include "common/common_error_handler.h"
#include "common/common_init_conversion.h"
#include "common/common_mervane_convertor.h"
#include "common/common_table_conversion.h"
#include "dao/dao_database.h"
#include "dao/dao_engine.h"
#include "db2/db2_database.h"
#include "db2/db2_engine.h"
#include "db2/db2_tn_validator.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

void mervane_convertor::run() {
    TK_TRACE(2, "mervane_convertor::operator()");
    const init_conversion bracket(finished_flag());
    run_completed_ = false;
    try {
        convert_selection();
        run_completed_ = true;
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
    db2_engine& engine = db2_.engine();
    if (!engine.is_schema_exist(db2_.schema())) {
        engine.create_schema(db2_.schema());
    }
    const std::unique_ptr<db2_database> destination =
        engine.open_db(db2_.schema(), db2_.user(), db2_.password());
    destination->set_uppercase(uppercase_);

    dao_engine access;
    require_dao_version(access);
    acc_.apply_security(access);
    const std::unique_ptr<dao_database> source_database =
        access.open_db(source(), acc_converter_impl::open_run, acc_.db_password());

    const auto tables = static_cast<std::uint32_t>(selected_tables().size());
    set_table_count(tables);
    TK_WTRACE(3, u"Converting database %s (%d tables)", source().c_str(), static_cast<int>(tables));
    if (reporter_ != nullptr) {
        reporter_->on_database(source(), tables);
    }

    db2_tn_validator validator(selected_tables(), destination->tables());
    for (const auto& entry : selection()) {
        validator.add_used_name(entry.first);
    }
    // From here on the run walks the selection: each name once, in code-unit order.
    for (const std::u16string& name : selected_tables()) {
        selection().try_emplace(name);
    }
    {
        table_conversion tables_of_run(*this, *source_database, *destination, validator);
        for (const auto& [name, sql] : selection()) {
            tables_of_run.convert_entry(name, sql);
        }
    }
    error_handler::ref().clear_context();
    set_current_table_index(0);
    set_table_count(0);
}

void mervane_convertor::get_all_tables(std::vector<std::u16string>& out) {
    TK_TRACE(2, "mervane_convertor::get_all_tables");
    dao_engine access;
    require_dao_version(access);
    access.set_ugl_info(acc_.ugl_file(), acc_.ugl_user(), acc_.ugl_password());
    const std::unique_ptr<dao_database> database =
        access.open_db(source(), acc_converter_impl::open_list, acc_.db_password());
    out = database->tables();
}

bool mervane_convertor::test_query(const std::u16string& sql) {
    return acc_.test_query(source(), sql);
}
