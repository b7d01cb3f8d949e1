// The agent's table-list file (--tab_file=). A refused file ends the agent through
// fatal_exit; here that ends only the input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "agent/agent_fatal_exit.h"
#include "agent/agent_tab_file.h"
#include "common/common_mervane_convertor.h"
#include "fuzz_file.h"

namespace {
struct refused {};
}  // namespace

[[noreturn]] void fatal_exit(const std::string&) {
    throw refused{};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_file file;
    static mervane_convertor converter;
    file.write(std::span<const std::uint8_t>(data, size));
    try {
        process_tab_file(file.path());
    } catch (const refused&) {
    }
    return 0;
}
