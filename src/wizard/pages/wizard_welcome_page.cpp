#include "wizard/pages/wizard_welcome_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/common_mervane_convertor.h"
#include "tk/tk_trace_log.h"
#include "wizard/dialogs/wizard_profile_dialogs.h"

QFont wizard_title_font() {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(13);
    font.setBold(true);
    return font;
}

welcome_page::welcome_page() : wizard_page(id, position::first, 1011) {
    auto* layout = new QVBoxLayout(this);
    QLabel* title = add_control(
        1337, "text", make_text(QStringLiteral("Welcome to the Database\nConversion Wizard\n")));
    layout->addWidget(title);
    layout->addWidget(
        make_text(QStringLiteral("This wizard helps you convert MS Access database into\n"
                                 "DB2 database. Click 'Next' to continue.")));
    layout->addSpacing(12);
    layout->addWidget(
        make_text(QStringLiteral("WARNING: conversion productivity strongly depends\n"
                                 "on amount of available memory. It is recommended that\n"
                                 "you exit all programs before continue with the wizard.")));
    layout->addStretch(1);
    auto* load =
        add_control(1115, "button", new QPushButton(QStringLiteral("&Load Settings"), this));
    load->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(load);
    row->addStretch(1);
    layout->addLayout(row);
    connect(load, &QPushButton::clicked, this, &welcome_page::on_load_settings);
}

bool welcome_page::page_init() {
    TK_TRACE(2, "welcome_page::page_init");
    control(1337)->setFont(wizard_title_font());
    return true;
}

void welcome_page::on_load_settings() {
    const QString extension = QString::fromLatin1(profile_extension);
    const QString path = wizard_open_file(this, QStringLiteral("Select Profile File"),
                                          wizard_profile_filter(extension), QString());
    if (!path.isEmpty()) {
        load_settings(path);
    }
}

void welcome_page::load_settings(const QString& path) {
    try {
        if (mervane_convertor::ref().load_profile_file(path.toStdU16String())) {
            on_profile_loaded();
        }
    } catch (const tk_exception&) {
        // A profile the settings refuse (a mode out of range) is not reported here either:
        // the settings stay as they were.
    }
}
