#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes one embedded system database into a new file "~tmpNNNN" of the temporary folder
// ($TMPDIR or /tmp) and removes it again (with the lock file Jet keeps beside a database in
// use) when it ends, or when SIGINT, SIGTERM or SIGHUP ends the process. At most one file
// per generator.
class dao_generator {
  public:
    dao_generator();
    ~dao_generator();

    dao_generator(const dao_generator&) = delete;
    dao_generator& operator=(const dao_generator&) = delete;

    // The path of the first "~tmp%04d" (from 0000) of the temporary folder that names no file.
    static std::string gen_name();
    // Fails with a level-1 tk_exception when the file cannot be created or written; a
    // partly written file is still removed when the generator ends.
    void do_generate(std::size_t size, const std::uint8_t* bytes);

    const std::string& generated_name() const noexcept { return name_; }
    bool generated() const noexcept { return generated_; }

  private:
    std::string name_;
    bool generated_ = false;
};
