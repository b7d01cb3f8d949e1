#include "tk/files/tk_file_name.h"

#include <unistd.h>

#include <climits>
#include <vector>

#include "tk/files/tk_exe_path.h"
#include "tk/text/tk_code_page.h"
#include "tk/tk_exception.h"
#include "tk/tk_trace_log.h"

namespace {

template <class C>
struct name_traits;

template <>
struct name_traits<char> {
    static constexpr int null_name_line = 28;
    static constexpr int absolute_line = 36;
    static std::string from_narrow(const std::string& text) { return text; }
    static std::string executable_path() { return tk_executable_path(); }
    static void trace_initialize(const char*) {}
};

template <>
struct name_traits<char16_t> {
    static constexpr int null_name_line = 75;
    static constexpr int absolute_line = 83;
    static std::u16string from_narrow(const std::string& text) { return tk_ansi_to_wide(text); }
    static std::u16string executable_path() { return tk_executable_wpath(); }
    static void trace_initialize(const char16_t* name) {
        TK_WTRACE(1, u"tk_file_wname::initialize(%s)", name);
    }
};

// Joins a relative name to the current directory and removes "." and ".." steps and
// repeated slashes, as far as the text alone allows (links are not followed).
template <class C>
std::basic_string<C> make_absolute(std::basic_string_view<C> name) {
    using string = std::basic_string<C>;
    string path;
    if (name.empty() || name.front() != C('/')) {
        char buffer[PATH_MAX];
        if (getcwd(buffer, sizeof buffer) == nullptr) {
            throw tk_mail_assertion("tk_fname", name_traits<C>::absolute_line);
        }
        path = name_traits<C>::from_narrow(buffer);
        path += C('/');
    }
    path += name;

    std::vector<std::basic_string_view<C>> steps;
    const std::basic_string_view<C> whole(path);
    size_t start = 0;
    while (start <= whole.size()) {
        size_t end = whole.find(C('/'), start);
        if (end == std::basic_string_view<C>::npos) {
            end = whole.size();
        }
        const std::basic_string_view<C> step = whole.substr(start, end - start);
        if (step.size() == 2 && step[0] == C('.') && step[1] == C('.')) {
            if (!steps.empty()) {
                steps.pop_back();
            }
        } else if (!step.empty() && !(step.size() == 1 && step[0] == C('.'))) {
            steps.push_back(step);
        }
        start = end + 1;
    }
    string absolute;
    for (const auto& step : steps) {
        absolute += C('/');
        absolute += step;
    }
    // A name that ends with a separator names a folder: keep the separator so that the
    // file name stays empty.
    const bool folder_only = !name.empty() && (name.back() == C('/'));
    if (folder_only || absolute.empty()) {
        absolute += C('/');
    }
    return absolute;
}

}  // namespace

template <class C>
tk_basic_file_name<C>::tk_basic_file_name(const C* name) {
    initialize(name);
}

template <class C>
void tk_basic_file_name<C>::initialize(const C* name) {
    if (name == nullptr) {
        throw tk_mail_assertion("tk_fname", name_traits<C>::null_name_line);
    }
    name_traits<C>::trace_initialize(name);
    const std::basic_string_view<C> given(name);
    const bool executable = given.empty();
    const string absolute =
        executable ? name_traits<C>::executable_path() : make_absolute<C>(given);

    const size_t slash = absolute.rfind(C('/'));
    const size_t file_start = slash == string::npos ? 0 : slash + 1;
    drive_.clear();
    folder_ = absolute.substr(0, file_start);
    const string file = absolute.substr(file_start);
    const size_t dot = file.rfind(C('.'));
    if (dot == string::npos) {
        name_ = file;
        extension_.clear();
    } else {
        name_ = file.substr(0, dot);
        extension_ = file.substr(dot);
    }
    if (executable) {
        name_.clear();
    }
}

template <class C>
void tk_basic_file_name<C>::set_extension(std::basic_string_view<C> extension) {
    extension_.clear();
    if (!extension.empty() && extension.front() != C('.')) {
        extension_ += C('.');
    }
    extension_ += extension;
}

template class tk_basic_file_name<char>;
template class tk_basic_file_name<char16_t>;
