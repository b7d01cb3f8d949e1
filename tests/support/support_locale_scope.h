#pragma once

#include <clocale>
#include <string>

// Sets the process locale for the length of a test (narrow text follows its character set)
// and puts the previous one back, also when an assertion ends the test early.
class locale_scope {
  public:
    explicit locale_scope(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~locale_scope() { std::setlocale(LC_ALL, previous_.c_str()); }
    locale_scope(const locale_scope&) = delete;
    locale_scope& operator=(const locale_scope&) = delete;

    // False when the system does not have the locale.
    bool ok() const noexcept { return ok_; }

  private:
    std::string previous_;
    bool ok_ = false;
};
