#include "wizard/dialogs/wizard_set_query_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/common_mervane_convertor.h"
#include "tk/tk_trace_log.h"
#include "wizard/wizard_error_handler.h"
#include "wizard/wizard_shell.h"
#include "wizard/wizard_text.h"

namespace {

bool is_blank(QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char(' ');
}

}  // namespace

set_query_dlg::set_query_dlg(const QString& table_name, const QString& sql, QWidget* parent)
    : QDialog(parent), table_name_(table_name), sql_(sql) {
    TK_TRACE(1, "set_query_dlg::set_query_dlg");
    TK_TRACE(1, "set_query_dlg::on_init");
    setObjectName(QStringLiteral("dialog_128"));
    setWindowTitle(QStringLiteral("Add Query"));
    auto* layout = new QGridLayout(this);
    name_edit_ = new QLineEdit(table_name, this);
    name_edit_->setObjectName(QStringLiteral("edit_1019"));
    name_edit_->setMaxLength(wizard_text::max_path);
    sql_edit_ = new QPlainTextEdit(sql, this);
    sql_edit_->setObjectName(QStringLiteral("edit_1020"));
    sql_edit_->setTabChangesFocus(true);
    sql_edit_->setMinimumSize(420, 160);
    auto* name_label = new QLabel(QStringLiteral("Store as Table:"), this);
    name_label->setBuddy(name_edit_);
    auto* sql_label = new QLabel(QStringLiteral("Query:"), this);
    sql_label->setBuddy(sql_edit_);
    layout->addWidget(name_label, 0, 0);
    layout->addWidget(name_edit_, 0, 1);
    layout->addWidget(sql_label, 1, 0, Qt::AlignTop);
    layout->addWidget(sql_edit_, 1, 1);
    auto* buttons = new QHBoxLayout;
    const auto add = [&](int id, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("button_%1").arg(id));
        buttons->addWidget(button);
        return button;
    };
    QPushButton* test = add(129, QStringLiteral("Test Query"));
    QPushButton* help = add(9, QStringLiteral("Help"));
    buttons->addStretch(1);
    QPushButton* ok = add(1, QStringLiteral("OK"));
    QPushButton* cancel = add(2, QStringLiteral("Cancel"));
    ok->setDefault(true);
    layout->addLayout(buttons, 2, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &set_query_dlg::accept);
    connect(cancel, &QPushButton::clicked, this, [this] {
        TK_TRACE(1, "set_query_dlg::on_cancel");
        reject();
    });
    connect(test, &QPushButton::clicked, this, &set_query_dlg::on_test_query);
    connect(help, &QPushButton::clicked, this, [] { wizard_shell::ref().display_help(1025); });
    if (wizard_shell::is_initialized()) {
        setWindowIcon(wizard_shell::ref().windowIcon());
    }
}

QString set_query_dlg::without_leading_blanks(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && is_blank(text[start])) {
        ++start;
    }
    return text.mid(start);
}

bool set_query_dlg::is_select(const QString& text) {
    if (text.isEmpty()) {
        return true;
    }
    const QString rest = without_leading_blanks(text);
    return rest.size() >= 6 &&
           rest.left(6).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
}

void set_query_dlg::accept() {
    TK_TRACE(1, "set_query_dlg::on_ok");
    const QString name = name_edit_->text().left(wizard_text::max_path);
    const QString text = sql_edit_->toPlainText().left(max_sql);
    if (name.isEmpty()) {
        wizard_shell::message(QStringLiteral("Table name is empty!"));
        return;
    }
    if (!is_select(text)) {
        wizard_shell::error(QStringLiteral("The query must start with SELECT."));
        return;
    }
    if (text.isEmpty()) {
        wizard_shell::error(QStringLiteral("Query is empty!"));
        return;
    }
    table_name_ = name;
    sql_ = without_leading_blanks(text);
    QDialog::accept();
}

void set_query_dlg::on_test_query() {
    const QString tested = sql_edit_->toPlainText().left(max_test_sql);
    if (!is_select(sql_edit_->toPlainText().left(max_sql))) {
        wizard_shell::error(QStringLiteral("The query must start with SELECT."));
        return;
    }
    bool correct = false;
    try {
        wizard_wait_cursor busy;
        correct = mervane_convertor::ref().test_query(tested.toStdU16String());
    } catch (const tk_exception& e) {
        // The source itself cannot be opened: that is the message, not the query's syntax.
        wizard_shell::error(QString::fromLocal8Bit(wizard_error_handler::user_text(e).c_str()));
        return;
    }
    if (correct) {
        wizard_shell::message(QStringLiteral("The query is correct."));
    } else {
        wizard_shell::error(QStringLiteral(
            "You have an error in your query syntax. Make sure that it is a correct SQL "
            "SELECT-statement. Contact " MRV_SUPPORT_EMAIL " if the error persists."));
    }
}
