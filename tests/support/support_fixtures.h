#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The Access test databases, read in place from the fixtures folder beside the repository
// (../shared/fixtures, which the build passes as MRV_FIXTURES_DIR).
std::string fixtures_folder();

// FOLDER/RELATIVE. A file or folder that is not there raises std::runtime_error naming
// its path, so that a missing fixtures folder fails each test that needs it with that
// message instead of letting the test read nothing and crash.
std::string existing_fixture(const std::string& relative);
// FOLDER/access/NAME and FOLDER/corpus/NAME, checked the same way.
std::string access_fixture(const std::string& name);
std::string corpus_fixture(const std::string& name);
// The .mdb and .accdb files below FOLDER/corpus/SUBFOLDER, in path order.
std::vector<std::filesystem::path> corpus_databases(const std::string& subfolder = "");

// Every byte of a file; one that cannot be read raises std::runtime_error naming it.
std::vector<std::uint8_t> read_bytes(const std::string& path);
