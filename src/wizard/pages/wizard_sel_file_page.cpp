#include "wizard/pages/wizard_sel_file_page.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/common_mervane_convertor.h"
#include "tk/files/tk_file_name.h"
#include "tk/files/tk_file_system.h"
#include "tk/tk_trace_log.h"
#include "wizard/dialogs/wizard_profile_dialogs.h"
#include "wizard/wizard_error_handler.h"
#include "wizard/wizard_shell.h"
#include "wizard/wizard_text.h"

namespace {

constexpr int first_mode_radio = 1329;
constexpr int mode_radios = 3;

}  // namespace

sel_file_page::sel_file_page()
    : wizard_page(id, position::interior, 1002, QStringLiteral("Step 3 of 5"),
                  QStringLiteral("Select databases")) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(
        make_text(QStringLiteral(
            "On this page you can specify source database name and conversion settings.")),
        0, 0, 1, 3);
    auto* source = add_control(1003, "edit", new QLineEdit(this));
    auto* browse = add_control(1107, "button", new QPushButton(QStringLiteral("Browse..."), this));
    browse->setAutoDefault(false);
    auto* use_password =
        add_control(1001, "check", new wizard_check_box(QStringLiteral("&Use password:"), this));
    auto* password = add_control(1005, "edit", new QLineEdit(this));
    password->setEchoMode(QLineEdit::Password);
    auto* schema = add_control(1004, "edit", new QLineEdit(this));
    for (QLineEdit* edit : {source, password, schema}) {
        edit->setMaxLength(wizard_text::max_path);
    }
    layout->addWidget(make_text(QStringLiteral("MS &Access database name:"), source), 1, 0, 1, 3);
    layout->addWidget(source, 2, 0, 1, 2);
    layout->addWidget(browse, 2, 2);
    layout->addWidget(use_password, 3, 0);
    layout->addWidget(password, 3, 1);
    layout->addWidget(make_text(QStringLiteral("DB2 sc&hema name:"), schema), 4, 0);
    layout->addWidget(schema, 4, 1);

    auto* definitions =
        add_control(1228, "check",
                    new wizard_check_box(QStringLiteral("&Convert table definitions only"), this));
    auto* skip_indexes = add_control(
        1226, "check", new wizard_check_box(QStringLiteral("S&kip converting indexes"), this));
    auto* uppercase = add_control(
        1202, "check", new wizard_check_box(QStringLiteral("&Make names uppercase"), this));
    auto* options = new QVBoxLayout;
    options->addWidget(definitions);
    options->addWidget(skip_indexes);
    options->addWidget(uppercase);
    options->addStretch(1);
    layout->addLayout(options, 5, 0);

    auto* group = new QGroupBox(QStringLiteral(" How to process existing tables: "), this);
    auto* group_layout = new QVBoxLayout(group);
    modes_ = new QButtonGroup(this);
    const QString mode_texts[mode_radios] = {QStringLiteral("&Overwrite"), QStringLiteral("M&erge"),
                                             QStringLiteral("&Skip")};
    for (int mode = 0; mode < mode_radios; ++mode) {
        auto* radio = add_control(first_mode_radio + mode, "radio",
                                  new QRadioButton(mode_texts[mode], group));
        modes_->addButton(radio, mode);
        group_layout->addWidget(radio);
    }
    layout->addWidget(group, 5, 1, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(6, 1);

    connect(use_password, &QCheckBox::clicked, this, &sel_file_page::on_use_pwd);
    for (int check : {1228, 1226, 1202}) {
        connect(static_cast<QCheckBox*>(control(check)), &QCheckBox::clicked, this,
                [this, check] { invert_chbox(check); });
    }
    connect(browse, &QPushButton::clicked, this, &sel_file_page::on_browse);
}

bool sel_file_page::page_init() {
    TK_TRACE(1, "sel_file_page::page_init");
    const mervane_convertor& settings = mervane_convertor::ref();
    const std::u16string& password = settings.acc().db_password();
    static_cast<QCheckBox*>(control(1001))->setChecked(!password.empty());
    control(1005)->setEnabled(!password.empty());
    wizard_text::set(control(1005), password);
    const std::u16string& schema = settings.db2().schema();
    wizard_text::set(control(1004), schema.empty() ? settings.db2().user() : schema);
    static_cast<QCheckBox*>(control(1226))->setChecked(settings.skip_indexes());
    static_cast<QCheckBox*>(control(1228))->setChecked(settings.definitions_only());
    static_cast<QCheckBox*>(control(1202))->setChecked(settings.uppercase());
    wizard_text::set(control(1003), settings.source().empty()
                                        ? std::u16string()
                                        : tk_file_wname(settings.source()).full_path());
    // A mode without a button here (a profile written for the agent may append) is kept as
    // it is, with no button checked: the profile is shared by both programs.
    modes_->setExclusive(false);
    for (QAbstractButton* radio : modes_->buttons()) {
        radio->setChecked(modes_->id(radio) == settings.mode());
    }
    modes_->setExclusive(true);
    return true;
}

void sel_file_page::store_file_info() {
    TK_TRACE(1, "sel_file_page::store_file_info");
    mervane_convertor& settings = mervane_convertor::ref();
    settings.set_definitions_only(static_cast<QCheckBox*>(control(1228))->isChecked());
    settings.set_skip_indexes(static_cast<QCheckBox*>(control(1226))->isChecked());
    settings.set_uppercase(static_cast<QCheckBox*>(control(1202))->isChecked());
    settings.set_source(wizard_text::get(control(1003)));
    settings.acc().set_db_password(static_cast<QCheckBox*>(control(1001))->isChecked()
                                       ? wizard_text::get(control(1005))
                                       : std::u16string());
    settings.db2().set_schema(wizard_text::get(control(1004)));
    if (const int mode = modes_->checkedId(); mode >= 0) {
        TK_TRACE(1, "udb_converter::set_mode(%d)", mode);
        settings.set_mode(mode);
    }
}

void sel_file_page::on_use_pwd() {
    TK_TRACE(1, "sel_file_page::on_use_pwd");
    enable_ctrl(1005, invert_chbox(1001));
}

void sel_file_page::on_browse() {
    const QString path =
        wizard_open_file(this, QStringLiteral("Select MS Access database to convert"),
                         QStringLiteral("Access databases (*.mdb *.accdb);;All Files (*.*) (*)"),
                         wizard_text::from(wizard_text::get(control(1003))));
    if (path.isEmpty()) {
        return;
    }
    const std::u16string chosen = path.toStdU16String();
    wizard_text::set(control(1003), chosen);
    wizard_text::set(control(1004), tk_file_wname(chosen).name());
}

int sel_file_page::on_next() {
    store_file_info();
    mervane_convertor& settings = mervane_convertor::ref();
    if (settings.source().empty()) {
        wizard_shell::message(QStringLiteral("Please select the MS Access database to convert."));
        return -1;
    }
    if (!tk_is_file_exist(settings.source(), 0)) {
        wizard_shell::error(
            QStringLiteral("Source file does not exist.\r\n"
                           "Please verify the correct path was given."));
        return -1;
    }
    try {
        wizard_wait_cursor busy;
        settings.acc().check_acc_base(settings.source(), settings.acc().db_password());
    } catch (const tk_exception& e) {
        wizard_shell::error(QString::fromLocal8Bit(wizard_error_handler::user_text(e).c_str()));
        return -1;
    }
    return 0;
}

int sel_file_page::on_back() {
    store_file_info();
    return 0;
}
