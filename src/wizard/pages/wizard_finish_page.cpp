#include "wizard/pages/wizard_finish_page.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/common_mervane_convertor.h"
#include "tk/tk_trace_log.h"
#include "wizard/dialogs/wizard_profile_dialogs.h"
#include "wizard/pages/wizard_welcome_page.h"
#include "wizard/wizard_shell.h"

gui_finish_page::gui_finish_page(QString success_text, QString error_text)
    : wizard_page(id, position::last, topic_none),
      success_text_(std::move(success_text)),
      error_text_(std::move(error_text)) {
    TK_TRACE(2, "gui_finish_page::ctor");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        add_control(1313, "text", make_text(QStringLiteral("Conversion is Completed"))));
    layout->addSpacing(8);
    auto* outcome = add_control(1314, "text", make_text(QString()));
    outcome->setTextFormat(Qt::PlainText);
    layout->addWidget(outcome);
    auto* list = add_control(1016, "edit", new QPlainTextEdit(this));
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->hide();
    list->installEventFilter(this);
    layout->addWidget(list, 1);
    auto* save =
        add_control(1116, "button", new QPushButton(QStringLiteral("&Save Settings"), this));
    save->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(save);
    row->addStretch(1);
    layout->addStretch(0);
    layout->addLayout(row);
    connect(save, &QPushButton::clicked, this, &gui_finish_page::on_save_settings);
}

bool gui_finish_page::page_init() {
    TK_TRACE(2, "gui_finish_page::page_init");
    control(1313)->setFont(wizard_title_font());
    shell().enable_button(wizard_shell::id_cancel, false);
    shell().enable_button(wizard_shell::id_help, false);
    auto* outcome = static_cast<QLabel*>(control(1314));
    auto* list = static_cast<QPlainTextEdit*>(control(1016));
    const std::vector<std::string>& errors = shell().errors();
    if (errors.empty()) {
        TK_TRACE(2, "Display success-message");
        outcome->setText(success_text_);
        list->hide();
    } else {
        TK_TRACE(2, "Display errors");
        outcome->setText(error_text_);
        list->show();
        QString text;
        for (std::string error : errors) {
            std::replace(error.begin(), error.end(), '\n', ' ');
            text += QString::fromLocal8Bit(error.c_str()) + QLatin1Char('\n');
        }
        list->setPlainText(text);
        list->setReadOnly(true);
    }
    shell().button(QWizard::FinishButton)->setFocus();
    return true;
}

bool gui_finish_page::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control(1016) && event->type() == QEvent::FocusIn) {
        on_eb_focus();
    }
    return wizard_page::eventFilter(watched, event);
}

void gui_finish_page::on_eb_focus() {
    TK_TRACE(1, "gui_finish_page::on_eb_focus");
    if (!first_focus_) {
        return;
    }
    first_focus_ = false;
    auto* list = static_cast<QPlainTextEdit*>(control(1016));
    QTextCursor cursor = list->textCursor();
    cursor.movePosition(QTextCursor::End);
    list->setTextCursor(cursor);
    list->ensureCursorVisible();
    // Moved once the list's own focus change has ended.
    QTimer::singleShot(
        0, this, [this] { shell().button(QWizard::FinishButton)->setFocus(Qt::OtherFocusReason); });
}

void gui_finish_page::on_save_settings() {
    const QString extension = QString::fromLatin1(profile_extension);
    const QString path = wizard_save_file(this, QStringLiteral("Select Profile File"),
                                          wizard_profile_filter(extension), extension);
    if (!path.isEmpty()) {
        mervane_convertor::ref().store_profile_file(path.toStdU16String());
    }
}
