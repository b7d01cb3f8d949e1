#include "wizard/wizard_text.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace wizard_text {

std::u16string get(const QWidget* edit, int max_length) {
    QString text;
    if (const auto* line = qobject_cast<const QLineEdit*>(edit)) {
        text = line->text();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(edit)) {
        text = plain->toPlainText();
    }
    return text.left(max_length).toStdU16String();
}

void set(QWidget* edit, const std::u16string& text) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setText(from(text));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
        plain->setPlainText(from(text));
    }
}

}  // namespace wizard_text

wizard_wait_cursor::wizard_wait_cursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

wizard_wait_cursor::~wizard_wait_cursor() {
    QApplication::restoreOverrideCursor();
}
