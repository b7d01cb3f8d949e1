// Editing odbc.ini and odbcinst.ini for `db2lite register`: sections are replaced whole and
// the file is written through a temporary one.
#include "command/db2lite_command_ini.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

db2lite_ini_file::db2lite_ini_file(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            sections_.push_back({t.substr(1, t.size() - 2), {}});
        } else if (sections_.empty()) {
            preamble_.push_back(line);
        } else {
            sections_.back().lines.push_back(line);
        }
    }
}

void db2lite_ini_file::set_section(
    const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size() + 1);
    for (const auto& [key, value] : entries) {
        std::string line = key;
        line += '=';
        line += value;
        lines.push_back(std::move(line));
    }
    lines.emplace_back();
    for (auto& s : sections_) {
        if (s.name == name) {
            s.lines = std::move(lines);
            return;
        }
    }
    sections_.push_back({name, std::move(lines)});
}

void db2lite_ini_file::save() const {
    const std::string temporary = path_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) {
            throw std::runtime_error("cannot write " + temporary);
        }
        for (const auto& line : preamble_) {
            out << line << '\n';
        }
        for (const auto& s : sections_) {
            out << '[' << s.name << "]\n";
            for (const auto& line : s.lines) {
                out << line << '\n';
            }
        }
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            throw std::runtime_error("cannot write " + temporary);
        }
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot replace " + path_);
    }
}
