#include "agent/agent_usage.h"

#include <cstdio>

namespace {

constexpr const char* usage_format =
    "Mervane console agent, version %d.%d (c) 2026 Quillmark\n"
    "Usage: MRVAGENT.EXE OPTIONS\n"
    "\n"
    "   --accp=...     MS Access database password\n"
    "   --dest=...     DB2 database name\n"
    "   --help         display this help message and exit\n"
    "   --list         list the database's tables and saved queries, then exit\n"
    "   --logfile=...  path to the file where execution trace will be written\n"
    "   --mode=...     how to process tables that already exist in DB2 database\n"
    "                  (0 - overwrite, 1 - merge, 2 - skip)\n"
    "   --profile=...  path to the file to load conversion settings from\n"
    "   --pswd=...     DB2 user password\n"
    "   --schema=...   DB2 schema name\n"
    "   --silent       disable program output\n"
    "   --skip_idx     skip converting indexes\n"
    "   --src=...      MS Access database name\n"
    "   --sysdb=...    path to MS Access workgroup information file (*.mdw)\n"
    "   --tab_def      convert table definitions only\n"
    "   --tab_file=... file containing the list of tables to convert\n"
    "                  (one table name per line)\n"
    "   --uglu=...     user name for MS Access user-level security\n"
    "   --uglp=...     password for MS Access user-level security\n"
    "   --uppercase    make table/field names uppercase\n"
    "   --user=...     DB2 user name\n"
    "\n"
    "NOTES:\n"
    "   1) If you omit 'tab_file' parameter, all database tables will be converted\n"
    "   2) If you omit 'mode' parameter, default mode 'overwrite the entire\n"
    "      database' will be used.\n"
    "   3) Command line parameters that contain spaces should be enclosed in\n"
    "      quotes (for example --dest=&quot;my database.mdb&quot;)";

}  // namespace

std::string agent_usage_text(int major_version, int minor_version) {
    const int length = std::snprintf(nullptr, 0, usage_format, major_version, minor_version);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), usage_format, major_version, minor_version);
    text.resize(static_cast<size_t>(length));
    return text;
}
