// The INI files unixODBC reads, as `db2lite register` edits them.
#pragma once

#include <string>
#include <utility>
#include <vector>

// An INI file as unixODBC reads it, edited section by section: the other sections of an
// existing file stay as they were.
class db2lite_ini_file {
  public:
    explicit db2lite_ini_file(std::string path);

    // Replaces (or adds) a whole section.
    void set_section(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& entries);
    // Writes the file through a temporary one, so that a failure leaves the old file whole.
    void save() const;

  private:
    struct section {
        std::string name;
        std::vector<std::string> lines;
    };
    std::string path_;
    std::vector<std::string> preamble_;
    std::vector<section> sections_;
};
