#include "common/common_dao_loader.h"

#include "dao/dao_engine.h"
#include "tk/tk_exception.h"

const char* const dao_library_missing_message =
    "Failed to load Data Access Objects (DAO) support library.\n"
    "Microsoft Access installation is required to proceed with\n"
    "the application.\n";

namespace {

// Every format first: a source that only the newest engine opens (an .accdb) must not
// pass the source check and then fail to convert.
constexpr int version_keys[] = {dao_engine::version_all_formats, dao_engine::version_dao36,
                                dao_engine::version_dao35};

}  // namespace

bool load_dao_version(dao_engine& engine) {
    for (const int key : version_keys) {
        if (engine.set_version_if(key)) {
            return true;
        }
    }
    return false;
}

void require_dao_version(dao_engine& engine) {
    if (!load_dao_version(engine)) {
        throw tk_exception(dao_library_missing_message, tk_exception::level_fatal);
    }
}
