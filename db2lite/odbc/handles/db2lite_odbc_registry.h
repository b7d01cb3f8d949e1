// Which connections belong to which environment.
#pragma once

#include <vector>

#include "odbc/handles/db2lite_odbc_handles.h"

// The connections of each environment, for SQLEndTran on an environment and for refusing
// to free an environment that still has connections.
void db2lite_registry_add(db2lite_odbc_connection* dbc);
void db2lite_registry_remove(db2lite_odbc_connection* dbc);
bool db2lite_registry_has_connections(const db2lite_odbc_environment* env);
std::vector<db2lite_odbc_connection*> db2lite_registry_connections(
    const db2lite_odbc_environment* env);
