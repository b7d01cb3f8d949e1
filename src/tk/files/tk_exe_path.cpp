#include "tk/files/tk_exe_path.h"

#include <unistd.h>

#include <climits>

#include "tk/text/tk_code_page.h"
#include "tk/tk_exception.h"

namespace {

std::string read_self_exe(int assertion_line) {
    char buffer[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) {
        throw tk_mail_assertion("tk_utils", assertion_line);
    }
    return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

std::string tk_executable_path() {
    return read_self_exe(113);
}

std::u16string tk_executable_wpath() {
    return tk_ansi_to_wide(read_self_exe(126));
}
