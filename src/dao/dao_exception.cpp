#include "dao/dao_exception.h"

#include <exception>

#include "dao/dao_engine.h"
#include "dao/jet/jet_engine.h"
#include "dao/jet/jet_error.h"
#include "dao/sql/common/jet_sql_error.h"
#include "tk/tk_trace_log.h"

dao_exception::dao_exception() : tk_exception(level_error) {
    TK_TRACE(2, "dao_exception::dao_exception");
    if (!dao_engine::exists()) {
        throw tk_mail_assertion("dao_engi", __LINE__);
    }
    const jet_engine* engine = dao_engine::ref().dao_engine_object();
    if (engine == nullptr) {
        TK_TRACE(1, "Failed on step #1");
        throw tk_exception(level_fatal);
    }
    const jet_error_list& errors = engine->errors();
    if (errors.count() == 0) {
        TK_TRACE(1, "Failed on step #2");
        throw tk_exception(level_fatal);
    }
    const jet_error& error = errors.item(0);
    message_ = error.description;
    TK_TRACE(2, "Got error: %s", message_.c_str());
    number_ = error.number;
    code_ = category + (error.number & 0xFFFF);
    TK_TRACE(2, "Got error code: %08X", static_cast<unsigned>(number_));
}

void dao_raise(std::int32_t number, const std::string& description) {
    if (dao_engine::exists()) {
        dao_engine::ref().record_error(number, description);
    }
    throw dao_exception();
}

void dao_rethrow_current() {
    try {
        throw;
    } catch (const dao_exception&) {
        throw;
    } catch (const jet_exception& e) {
        dao_raise(e.number(), e.message());
    } catch (const jet_sql_error& e) {
        dao_raise(e.number(), e.message());
    }
}
