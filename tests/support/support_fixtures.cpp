#include "support_fixtures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string fixtures_folder() {
    return MRV_FIXTURES_DIR;
}

std::string existing_fixture(const std::string& relative) {
    const std::string path = fixtures_folder() + "/" + relative;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        throw std::runtime_error("missing test fixture " + path +
                                 " (the fixtures folder belongs beside the repository)");
    }
    return path;
}

std::string access_fixture(const std::string& name) {
    return existing_fixture("access/" + name);
}

std::string corpus_fixture(const std::string& name) {
    return existing_fixture("corpus/" + name);
}

std::vector<std::filesystem::path> corpus_databases(const std::string& subfolder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(corpus_fixture(subfolder))) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".mdb" || extension == ".accdb")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}
