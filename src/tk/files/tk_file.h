#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A binary file with reads and writes at given positions. Every failure is a level-1
// tk_exception.
class tk_file {
  public:
    enum mode_bits : int { mode_write = 1, mode_create = 2 };

    // The name is made absolute. A file opened without the write bit must already exist.
    tk_file(const std::string& name, int mode);
    virtual ~tk_file();

    tk_file(const tk_file&) = delete;
    tk_file& operator=(const tk_file&) = delete;

    virtual std::int64_t get_length() = 0;
    // Reading past the end of the file fails before anything is read.
    virtual void get_at(std::int64_t offset, std::size_t length, void* buffer) = 0;
    // Writing beyond the end first pads the file with zero bytes up to the offset.
    virtual void put_at(std::int64_t offset, const void* data, std::size_t length) = 0;

    const std::string& name() const noexcept { return name_; }

  protected:
    std::FILE* stream_ = nullptr;
    int mode_ = 0;
    std::string name_;
};

class tk_stdio_file : public tk_file {
  public:
    tk_stdio_file(const std::string& name, int mode);

    std::int64_t get_length() override;
    void get_at(std::int64_t offset, std::size_t length, void* buffer) override;
    void put_at(std::int64_t offset, const void* data, std::size_t length) override;
};
