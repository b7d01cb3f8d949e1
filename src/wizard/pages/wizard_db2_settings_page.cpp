#include "wizard/pages/wizard_db2_settings_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "common/common_mervane_convertor.h"
#include "tk/tk_trace_log.h"
#include "wizard/wizard_shell.h"
#include "wizard/wizard_text.h"

db2_settings_page2::db2_settings_page2()
    : wizard_page(id, position::interior, 1010, QStringLiteral("Step 1 of 5"),
                  QStringLiteral("DB2 server connection settings")) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(
        make_text(QStringLiteral(
            "Provide necessary information to establish connection with DB2 server.")),
        0, 0, 1, 2);
    layout->setRowMinimumHeight(1, 12);
    auto* database = add_control(1014, "edit", new QLineEdit(this));
    auto* user = add_control(1012, "edit", new QLineEdit(this));
    auto* password = add_control(1013, "edit", new QLineEdit(this));
    password->setEchoMode(QLineEdit::Password);
    for (QLineEdit* edit : {database, user, password}) {
        edit->setMaxLength(wizard_text::max_path);
    }
    layout->addWidget(make_text(QStringLiteral("&Database:"), database), 2, 0);
    layout->addWidget(database, 2, 1);
    layout->addWidget(make_text(QStringLiteral("&Username:"), user), 3, 0);
    layout->addWidget(user, 3, 1);
    layout->addWidget(make_text(QStringLiteral("&Password:"), password), 4, 0);
    layout->addWidget(password, 4, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(5, 1);
}

bool db2_settings_page2::page_init() {
    TK_TRACE(1, "db2_settings_page2::page_init");
    const mervane_convertor& settings = mervane_convertor::ref();
    wizard_text::set(control(1014), settings.db2().get_db_name());
    wizard_text::set(control(1012), settings.db2().user());
    wizard_text::set(control(1013), settings.db2().password());
    return true;
}

void db2_settings_page2::store_settings() {
    TK_TRACE(1, "db2_settings_page2::store_settings");
    mervane_convertor::ref().db2().set_connection(wizard_text::get(control(1014)),
                                                  wizard_text::get(control(1012)),
                                                  wizard_text::get(control(1013)));
}

int db2_settings_page2::on_next() {
    TK_TRACE(1, "db2_settings_page2::on_next");
    store_settings();
    db2_converter_impl& db2 = mervane_convertor::ref().db2();
    try {
        wizard_wait_cursor busy;
        db2.connect_db2_server(db2.get_db_name());
    } catch (const tk_exception& e) {
        wizard_shell::error(QString::fromLocal8Bit(e.what()));
        return -1;
    }
    return 0;
}

int db2_settings_page2::on_back() {
    store_settings();
    return 0;
}
