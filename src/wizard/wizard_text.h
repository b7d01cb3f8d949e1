#pragma once

#include <QString>
#include <string>

class QWidget;

// Moving text between the settings (UTF-16) and the pages' edits, which keep at most
// max_path characters as the pages read them.
namespace wizard_text {

inline constexpr int max_path = 259;

std::u16string get(const QWidget* edit, int max_length = max_path);
void set(QWidget* edit, const std::u16string& text);

inline QString from(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

}  // namespace wizard_text

// A busy cursor while a page opens a database or connects.
class wizard_wait_cursor {
  public:
    wizard_wait_cursor();
    ~wizard_wait_cursor();
    wizard_wait_cursor(const wizard_wait_cursor&) = delete;
    wizard_wait_cursor& operator=(const wizard_wait_cursor&) = delete;
};
