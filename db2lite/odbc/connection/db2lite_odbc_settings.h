// Where a connection's settings come from: the connection string, then the data source.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "engine/db2lite_connection.h"

// What a connection needs: from SQLConnect's arguments, a connection string and the data
// source's odbc.ini section (Database=, StatementLog=, Synchronous=, BusyTimeout=,
// RoundTripDelay=).
struct db2lite_connect_request {
    std::string dsn;
    db2lite_connect_settings settings;
    // RoundTripDelay=, in milliseconds (fractions allowed): added to every execution, fetch
    // and catalog call, so that a program can be measured as if the database were that
    // far away over a network.
    std::chrono::microseconds round_trip_delay{0};
};

// "KEY=value;KEY={va;lue}" -> upper-cased keys and values.
std::map<std::string, std::string> db2lite_parse_connection_string(std::string_view text);

// Fills what the request does not set yet from the data source's section of odbc.ini.
void db2lite_read_data_source(db2lite_connect_request& request);

// The connection-string keys of a request, as a connection string without the password.
std::string db2lite_completed_connection_string(const db2lite_connect_request& request);

// Applies one key of a connection string (or of odbc.ini) to the request.
void db2lite_apply_setting(db2lite_connect_request& request, const std::string& key,
                           const std::string& value, bool overwrite);
