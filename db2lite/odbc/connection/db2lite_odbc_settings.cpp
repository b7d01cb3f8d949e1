// Reading connection strings and odbc.ini sections into connect settings.
#include "odbc/connection/db2lite_odbc_settings.h"

#include <odbcinst.h>

#include <cstdlib>

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

}  // namespace

std::map<std::string, std::string> db2lite_parse_connection_string(std::string_view text) {
    std::map<std::string, std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto equals = text.find('=', pos);
        if (equals == std::string_view::npos) {
            break;
        }
        const std::string key = upper(trim(text.substr(pos, equals - pos)));
        pos = equals + 1;
        std::string value;
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
        if (pos < text.size() && text[pos] == '{') {
            // Braced values may hold semicolons; "}}" stands for one brace.
            ++pos;
            while (pos < text.size()) {
                if (text[pos] == '}') {
                    if (pos + 1 < text.size() && text[pos + 1] == '}') {
                        value += '}';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += text[pos++];
            }
            const auto semicolon = text.find(';', pos);
            pos = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
        } else {
            const auto semicolon = text.find(';', pos);
            const std::size_t end = semicolon == std::string_view::npos ? text.size() : semicolon;
            value = trim(text.substr(pos, end - pos));
            pos = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
        }
        if (!key.empty() && out.count(key) == 0) {
            out[key] = value;
        }
    }
    return out;
}

void db2lite_apply_setting(db2lite_connect_request& request, const std::string& key,
                           const std::string& value, bool overwrite) {
    auto set = [&](std::string& field) {
        if (overwrite || field.empty()) {
            field = value;
        }
    };
    db2lite_connect_settings& s = request.settings;
    if (key == "DSN") {
        set(request.dsn);
    } else if (key == "DATABASE" || key == "DBNAME") {
        set(s.database);
    } else if (key == "UID" || key == "USER") {
        set(s.user);
    } else if (key == "PWD" || key == "PASSWORD") {
        set(s.password);
    } else if (key == "STATEMENTLOG") {
        set(s.statement_log);
    } else if (key == "SYNCHRONOUS") {
        s.options.synchronous_full = upper(value) == "FULL";
    } else if (key == "MAXSIZE") {
        // Bytes, or with K, M or G after the number.
        char* end = nullptr;
        long long bytes = std::strtoll(value.c_str(), &end, 10);
        const std::string unit = upper(end);
        bytes *= unit == "K" ? 1024LL : unit == "M" ? 1024LL * 1024 : unit == "G" ? 1LL << 30 : 1;
        if (bytes > 0 && (unit.empty() || unit == "K" || unit == "M" || unit == "G")) {
            s.options.max_size_bytes = bytes;
        }
    } else if (key == "ROUNDTRIPDELAY") {
        char* end = nullptr;
        const double ms = std::strtod(value.c_str(), &end);
        // At most a minute: a delay is for measuring, not for hanging a program.
        if (end != value.c_str() && ms >= 0 && ms <= 60000 &&
            (overwrite || request.round_trip_delay.count() == 0)) {
            request.round_trip_delay = std::chrono::microseconds(static_cast<long long>(ms * 1000));
        }
    } else if (key == "BUSYTIMEOUT") {
        const long ms = std::strtol(value.c_str(), nullptr, 10);
        if (ms >= 0) {
            s.options.busy_timeout_ms = static_cast<int>(ms);
        }
    }
}

void db2lite_read_data_source(db2lite_connect_request& request) {
    if (request.dsn.empty()) {
        return;
    }
    for (const char* key : {"Database", "StatementLog", "Synchronous", "BusyTimeout", "MaxSize",
                            "RoundTripDelay", "UID"}) {
        char buffer[4096] = {};
        const int n = SQLGetPrivateProfileString(request.dsn.c_str(), key, "", buffer,
                                                 sizeof buffer, "odbc.ini");
        if (n > 0) {
            db2lite_apply_setting(request, upper(key),
                                  std::string(buffer, static_cast<std::size_t>(n)), false);
        }
    }
}

std::string db2lite_completed_connection_string(const db2lite_connect_request& request) {
    std::string out;
    auto add = [&out](const char* key, const std::string& value) {
        if (value.empty()) {
            return;
        }
        out += key;
        out += '=';
        if (value.find_first_of(";{}") != std::string::npos) {
            out += '{';
            for (const char c : value) {
                out += c;
                if (c == '}') {
                    out += '}';
                }
            }
            out += '}';
        } else {
            out += value;
        }
        out += ';';
    };
    add("DSN", request.dsn);
    add("DATABASE", request.settings.database);
    add("UID", request.settings.user);
    return out;
}
