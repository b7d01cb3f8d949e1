#include "dao/workgroup/dao_check_sysdb.h"

#include <cstdint>
#include <cstring>

#include "tk/files/tk_file.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::int64_t access2_min_size = 1040;
constexpr std::int64_t max_invalid_size = 20;
constexpr char access2_rich[4] = {'R', 'i', 'c', 'h'};
constexpr std::uint8_t access2_signature[4] = {0x77, 0x2C, 0x53, 0x20};
constexpr char system_signature[16] = {'J', 'e', 't', ' ', 'S', 'y', 's', 't',
                                       'e', 'm', ' ', 'D', 'B', ' ', ' ', '\0'};

bool is_access2_system_db(tk_file& file) {
    char rich[4];
    std::uint8_t version[2];
    std::uint8_t marker[2];
    file.get_at(1030, sizeof rich, rich);
    file.get_at(0, sizeof version, version);
    file.get_at(1038, sizeof marker, marker);
    if (std::memcmp(rich, access2_rich, sizeof rich) == 0 && version[0] == 1 && version[1] == 0 &&
        marker[0] == 0 && marker[1] == 0) {
        return true;
    }
    std::uint8_t start[4];
    file.get_at(0, sizeof start, start);
    return std::memcmp(start, access2_signature, sizeof start) == 0;
}

}  // namespace

bool dao_check_sysdb(const std::string& path) {
    TK_TRACE(2, "dao_check_sysdb(%s)", path.c_str());
    tk_stdio_file file(path, 0);
    const std::int64_t size = file.get_length();
    if (size >= access2_min_size && is_access2_system_db(file)) {
        TK_TRACE(2, "Got MS Access 2.0 system database");
        return true;
    }
    if (size <= max_invalid_size) {
        TK_TRACE(2, "Invalid file size");
        return false;
    }
    char header[16];
    file.get_at(4, sizeof header, header);
    if (std::memcmp(header, system_signature, sizeof header) == 0) {
        return true;
    }
    TK_TRACE(2, "Failed to find header");
    return false;
}
