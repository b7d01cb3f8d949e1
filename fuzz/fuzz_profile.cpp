// Profile files as both programs read them.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "tk/settings/tk_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_file file;
    static const std::u16string path(file.path().begin(), file.path().end());
    file.write(std::span<const std::uint8_t>(data, size));
    tk_profile profile;
    (void)profile.read_file(path);
    return 0;
}
