// The environment-to-connections registry.
#include "odbc/handles/db2lite_odbc_registry.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& registry_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<db2lite_odbc_connection*>& registry() {
    static std::vector<db2lite_odbc_connection*> connections;
    return connections;
}

}  // namespace

void db2lite_registry_add(db2lite_odbc_connection* dbc) {
    std::lock_guard<std::mutex> lock(registry_mutex());
    registry().push_back(dbc);
}

void db2lite_registry_remove(db2lite_odbc_connection* dbc) {
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), dbc), list.end());
}

bool db2lite_registry_has_connections(const db2lite_odbc_environment* env) {
    std::lock_guard<std::mutex> lock(registry_mutex());
    for (const auto* dbc : registry()) {
        if (dbc->environment == env) {
            return true;
        }
    }
    return false;
}

std::vector<db2lite_odbc_connection*> db2lite_registry_connections(
    const db2lite_odbc_environment* env) {
    std::lock_guard<std::mutex> lock(registry_mutex());
    std::vector<db2lite_odbc_connection*> out;
    for (auto* dbc : registry()) {
        if (dbc->environment == env) {
            out.push_back(dbc);
        }
    }
    return out;
}
