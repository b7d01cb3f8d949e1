#pragma once

#include <string>

// Text passed to and from the Access engine. The engine works in UTF-16 whatever the
// version key, so a dao_bstr always holds UTF-16; narrow text (in the process locale's
// character set) is widened on the way in and narrowed on the way out. Every operation
// needs the dao_engine to exist.
class dao_bstr {
  public:
    explicit dao_bstr(const std::string& text);
    explicit dao_bstr(std::u16string text);

    operator const std::u16string&() const;
    const std::u16string& wide() const;
    std::string narrow() const;

  private:
    std::u16string text_;
};
