#pragma once

#include <string>
#include <string_view>

// A file name made absolute and split into its parts. The narrow form (tk_file_name) works
// in the locale's character set, the wide form (tk_file_wname) in UTF-16. The drive stays
// empty on this platform; the folder keeps its trailing '/'; the extension keeps its dot.
template <class C>
class tk_basic_file_name {
  public:
    using string = std::basic_string<C>;

    // A null name is an internal error; an empty one stands for the executable's own path
    // with an empty file name.
    explicit tk_basic_file_name(const C* name);
    explicit tk_basic_file_name(const string& name) : tk_basic_file_name(name.c_str()) {}

    void initialize(const C* name);

    // A dot is put in front of a new extension that does not begin with one.
    void set_extension(std::basic_string_view<C> extension);

    string full_path() const { return drive_ + folder_ + name_ + extension_; }
    string folder_path() const { return drive_ + folder_; }

    const string& extension() const noexcept { return extension_; }
    const string& drive() const noexcept { return drive_; }
    const string& name() const noexcept { return name_; }
    const string& folder() const noexcept { return folder_; }

  private:
    string extension_;
    string drive_;
    string name_;
    string folder_;
};

using tk_file_name = tk_basic_file_name<char>;
using tk_file_wname = tk_basic_file_name<char16_t>;
