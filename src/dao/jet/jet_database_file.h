#pragma once

#include <memory>
#include <string>

#include "dao/jet/format/jet_code_page.h"
#include "dao/jet/format/jet_page_source.h"
#include "dao/jet/jet_error.h"
#include "dao/jet/jet_file_check.h"

// What every object of one open database shares: the checked file, its text code page,
// the one source of its pages, and the engine's error list.
// Table definitions and recordsets hold it, so it lives as long as the last of them.
struct jet_database_file {
    std::string path;
    jet_file_header header;
    std::unique_ptr<jet_code_page> code_page;
    std::unique_ptr<jet_page_source> pages;
    jet_error_list_ptr errors;

    bool jet3() const noexcept { return header.is_jet3(); }
};

using jet_database_file_ptr = std::shared_ptr<const jet_database_file>;
