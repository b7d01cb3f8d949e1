#pragma once

#include <string>

// Whether the file looks like a workgroup information file (a Jet system database, or an
// Access 2.0 one). A file that cannot be opened or read fails with the file type's own
// level-1 tk_exception; every other outcome is the answer.
bool dao_check_sysdb(const std::string& path);
