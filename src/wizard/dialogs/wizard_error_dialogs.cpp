#include "wizard/dialogs/wizard_error_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "tk/tk_trace_log.h"
#include "wizard/dialogs/wizard_bug_report.h"
#include "wizard/pages/wizard_page.h"
#include "wizard/wizard_shell.h"

namespace {

// The error icon, the message beside it, and a row of buttons below.
QHBoxLayout* build_frame(QDialog& dialog, const QString& message) {
    dialog.setWindowTitle(wizard_shell::caption("Error"));
    auto* outer = new QVBoxLayout(&dialog);
    auto* body = new QHBoxLayout;
    auto* icon = new QLabel(&dialog);
    icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    body->addWidget(icon);
    auto* text = new QLabel(message, &dialog);
    text->setObjectName(QStringLiteral("text_1320"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMinimumWidth(360);
    body->addWidget(text, 1);
    outer->addLayout(body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    outer->addLayout(buttons);
    return buttons;
}

QPushButton* add_button(QDialog& dialog, QHBoxLayout* row, int id, const QString& text) {
    auto* button = new QPushButton(text, &dialog);
    button->setObjectName(QStringLiteral("button_%1").arg(id));
    row->addWidget(button);
    return button;
}

}  // namespace

QWidget* wizard_dialog_owner() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return wizard_shell::exists() ? wizard_shell::instance() : nullptr;
}

dlg_error_ex::dlg_error_ex(const QString& message, QWidget* parent)
    : QDialog(parent != nullptr ? parent : wizard_dialog_owner()), message_(message) {
    TK_TRACE(1, "dlg_error_ex::ctor");
    TK_TRACE(1, "dlg_error_ex::on_init");
    setObjectName(QStringLiteral("dialog_114"));
    QHBoxLayout* row = build_frame(*this, message);
    QPushButton* send = add_button(*this, row, result_send_bug, QStringLiteral("Send bug"));
    QPushButton* ok = add_button(*this, row, result_ok, QStringLiteral("OK"));
    QPushButton* copy = add_button(*this, row, result_copy, QStringLiteral("Copy to clipboard"));
    send->setDefault(true);
    send->setFocus();
    connect(ok, &QPushButton::clicked, this, [this] { done(result_ok); });
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(message_);
        done(result_copy);
    });
    connect(send, &QPushButton::clicked, this, [this] {
        const QString title =
            wizard_shell::is_initialized() ? wizard_shell::ref().title() : QString();
        send_bug_report(title, message_);
        done(result_send_bug);
    });
    setModal(true);
}

dlg_error_continue::dlg_error_continue(const QString& message, QWidget* parent)
    : QDialog(parent != nullptr ? parent : wizard_dialog_owner()) {
    TK_TRACE(1, "dlg_error_continue::ctor");
    TK_TRACE(1, "dlg_error_continue::on_init");
    setObjectName(QStringLiteral("dialog_115"));
    QHBoxLayout* row = build_frame(*this, message);
    auto* box = new wizard_check_box(QStringLiteral("&Do not show this dialog box again"), this);
    box->setObjectName(QStringLiteral("check_1222"));
    static_cast<QBoxLayout*>(layout())->insertWidget(1, box);
    QPushButton* go_on = add_button(*this, row, result_continue, QStringLiteral("Continue"));
    QPushButton* abort = add_button(*this, row, result_abort, QStringLiteral("Abort"));
    go_on->setDefault(true);
    go_on->setFocus();
    connect(box, &QCheckBox::clicked, this, [this, box] {
        box->setChecked(!box->isChecked());
        do_not_show_ = box->isChecked();
    });
    connect(go_on, &QPushButton::clicked, this, [this] { done(result_continue); });
    connect(abort, &QPushButton::clicked, this, [this] { done(result_abort); });
    setModal(true);
}

void dlg_error_continue::reject() {
    // Escape and the close box continue the run.
    done(result_continue);
}
