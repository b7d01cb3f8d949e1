#pragma once

#include <atomic>
#include <string>

#include "tk/settings/tk_profile.h"
#include "tk/tk_runnable.h"

// The first layer of the conversion settings: source, destination, console and trace log.
class tk_converter : public tk_runnable {
  public:
    tk_converter() = default;
    ~tk_converter() override = default;

    tk_converter(const tk_converter&) = delete;
    tk_converter& operator=(const tk_converter&) = delete;

    // Set when a run ends, on every way out; a front end may poll it from another thread.
    bool finished() const noexcept { return finished_.load(std::memory_order_acquire); }
    std::atomic<bool>& finished_flag() noexcept { return finished_; }

    bool silent() const noexcept { return silent_; }
    virtual void set_silent(bool silent) { silent_ = silent; }

    // Path of the MS Access database file.
    const std::u16string& source() const noexcept { return source_; }
    void set_source(std::u16string source) { source_ = std::move(source); }

    // DB2 database name (an ODBC data source name).
    const std::u16string& destination() const noexcept { return destination_; }
    void set_destination(std::u16string destination) { destination_ = std::move(destination); }

    const std::string& log_file_name() const noexcept { return log_file_name_; }

    // Names and enables the trace log's file after checking that it can be written: an
    // existing read-only file or a missing folder is a level-1 tk_exception. An empty name
    // only clears the stored setting.
    void set_logfile(const std::string& name);

    // Reads a profile file and applies it with load_profile. False (and nothing applied) when
    // the file cannot be read.
    // `why`, when given, receives the reason a file that was not applied could not be read.
    bool load_profile_file(const std::u16string& path, std::string* why = nullptr);
    // Collects the settings with store_profile and writes the file; a file that cannot be
    // written is silently not written.
    void store_profile_file(const std::u16string& path);

    // Each layer reads or writes its own part of a profile; false stops the sequence.
    virtual bool load_profile(const tk_profile&) { return true; }
    virtual bool store_profile(tk_profile&) { return true; }

  private:
    std::atomic<bool> finished_{false};
    bool silent_ = false;
    std::u16string source_;
    std::u16string destination_;
    std::string log_file_name_;
};
