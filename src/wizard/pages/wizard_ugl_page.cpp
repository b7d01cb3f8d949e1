#include "wizard/pages/wizard_ugl_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/common_mervane_convertor.h"
#include "dao/workgroup/dao_check_sysdb.h"
#include "tk/files/tk_file_system.h"
#include "tk/text/tk_code_page.h"
#include "tk/tk_trace_log.h"
#include "wizard/dialogs/wizard_profile_dialogs.h"
#include "wizard/pages/wizard_db2_settings_page.h"
#include "wizard/wizard_shell.h"
#include "wizard/wizard_text.h"

ugl_page::ugl_page()
    : wizard_page(id, position::interior, 1019, QStringLiteral("Step 2 of 5"),
                  QStringLiteral("MS Access user-level security settings")) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(
        make_text(QStringLiteral(
            "Specify MS Access user-level security settings. Leave all the fields empty\n"
            "if your database is not protected with MS Access user-level security.")),
        0, 0, 1, 2);
    layout->setRowMinimumHeight(1, 12);
    auto* file = add_control(1003, "edit", new QLineEdit(this));
    auto* browse = add_control(1107, "button", new QPushButton(QStringLiteral("Browse..."), this));
    browse->setAutoDefault(false);
    auto* user = add_control(1004, "edit", new QLineEdit(this));
    auto* password = add_control(1005, "edit", new QLineEdit(this));
    password->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {file, user, password}) {
        edit->setMaxLength(wizard_text::max_path);
    }
    layout->addWidget(make_text(QStringLiteral("Path to &workgroup information file:"), file), 2, 0,
                      1, 2);
    layout->addWidget(file, 3, 0);
    layout->addWidget(browse, 3, 1);
    layout->addWidget(make_text(QStringLiteral("&User name:"), user), 4, 0, 1, 2);
    layout->addWidget(user, 5, 0);
    layout->addWidget(make_text(QStringLiteral("User &password:"), password), 6, 0, 1, 2);
    layout->addWidget(password, 7, 0);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(8, 1);
    connect(browse, &QPushButton::clicked, this, &ugl_page::on_browse);
}

bool ugl_page::page_init() {
    TK_TRACE(2, "ugl_page::page_init");
    const acc_converter_impl& access = mervane_convertor::ref().acc();
    wizard_text::set(control(1003), access.ugl_file());
    wizard_text::set(control(1004), access.ugl_user());
    wizard_text::set(control(1005), access.ugl_password());
    return true;
}

void ugl_page::store_settings() {
    mervane_convertor::ref().acc().store_ugl_settings(wizard_text::get(control(1003)),
                                                      wizard_text::get(control(1004)),
                                                      wizard_text::get(control(1005)));
}

void ugl_page::on_browse() {
    const QString path = wizard_open_file(
        this, QStringLiteral("Select Workgroup Information File"),
        QStringLiteral("Workgroup Information Files (*.mdw) (*.mdw);;All Files (*.*) (*)"),
        wizard_text::from(wizard_text::get(control(1003))));
    if (!path.isEmpty()) {
        wizard_text::set(control(1003), path.toStdU16String());
    }
}

int ugl_page::on_next() {
    TK_TRACE(1, "ugl_page::on_next");
    store_settings();
    const acc_converter_impl& access = mervane_convertor::ref().acc();
    TK_WTRACE(1, u"sys_db_path=%s, ugl_name=%s", access.ugl_file().c_str(),
              access.ugl_user().c_str());
    if (access.ugl_file().empty()) {
        if (!access.ugl_user().empty()) {
            wizard_shell::message(
                QStringLiteral("You should enter path to MS Access workgroup information file"));
            return -1;
        }
        return 0;
    }
    if (!tk_is_file_exist(access.ugl_file(), 0)) {
        wizard_shell::error(
            QStringLiteral("Workgroup information file does not exist.\r\n"
                           "Please verify the correct path was given."));
        return -1;
    }
    bool workgroup_file = false;
    try {
        workgroup_file = dao_check_sysdb(tk_wide_to_ansi(access.ugl_file()));
    } catch (const tk_exception& e) {
        // A file that exists but cannot be read: say why and stay.
        wizard_shell::error(QString::fromLocal8Bit(e.what()));
        return -1;
    }
    if (!workgroup_file) {
        wizard_shell::error(
            QStringLiteral("The file does not comply with MS Access workgroup information\r\n"
                           "file format. Leave all the fields empty on this wizard page if your\r\n"
                           "database is not protected with MS Access user-level security."));
        return -1;
    }
    if (access.ugl_user().empty()) {
        wizard_shell::message(QStringLiteral("You should enter user name"));
        return -1;
    }
    return 0;
}

int ugl_page::on_back() {
    store_settings();
    return db2_settings_page2::id;
}
