#pragma once

#include <clocale>
#include <string>

// Sets the process locale for the length of a test (narrow text follows its character set)
// and puts the previous one back.
class ole_locale_scope {
  public:
    explicit ole_locale_scope(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        std::setlocale(LC_ALL, name);
    }
    ~ole_locale_scope() { std::setlocale(LC_ALL, previous_.c_str()); }
    ole_locale_scope(const ole_locale_scope&) = delete;
    ole_locale_scope& operator=(const ole_locale_scope&) = delete;

  private:
    std::string previous_;
};
