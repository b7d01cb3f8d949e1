// Shows the real wizard in a real window (run it under Xvfb: scripts/screenshots.sh) and
// saves a picture of every page and of both error dialogs, taken from the screen.
//
//   wizard_screenshots OUTPUT_FOLDER SOURCE.mdb BIG.mdb
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include "common/common_mervane_convertor.h"
#include "wizard/dialogs/wizard_error_dialogs.h"
#include "wizard/dialogs/wizard_set_query_dlg.h"
#include "wizard/pages/wizard_progress_page.h"
#include "wizard/wizard_artwork.h"
#include "wizard/wizard_error_handler.h"
#include "wizard/wizard_shell.h"
#include "wizard_test_support.h"

namespace {

QString output_folder;

void shoot(QWidget* window, const QString& name) {
    settle(300);
    const QRect frame = window->frameGeometry();
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
        0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = output_folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
    std::printf("%s\n", qPrintable(path));
}

void select(wizard_harness& wizard, const QStringList& names) {
    auto* available = wizard.find<QListWidget>(QStringLiteral("list_1317"));
    for (const QString& name : names) {
        const auto found = available->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty()) {
            available->setCurrentItem(found.first());
            wizard.find<QAbstractButton>(QStringLiteral("button_1101"))->click();
        }
    }
}

void add_query(wizard_harness& wizard, const QString& name, const QString& sql, bool picture) {
    wizard.boxes().then([=](QWidget* modal) {
        modal->findChild<QLineEdit*>(QStringLiteral("edit_1019"))->setText(name);
        modal->findChild<QPlainTextEdit*>(QStringLiteral("edit_1020"))->setPlainText(sql);
        if (picture) {
            shoot(modal, QStringLiteral("wizard-5b-add-query"));
        }
        modal->findChild<QAbstractButton*>(QStringLiteral("button_1"))->click();
    });
    wizard.find<QAbstractButton>(QStringLiteral("button_1114"))->click();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 4) {
        std::fprintf(stderr, "usage: wizard_screenshots OUTPUT_FOLDER SOURCE.mdb BIG.mdb\n");
        return 2;
    }
    output_folder = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[2]);
    const QString big = QString::fromLocal8Bit(argv[3]);
    wizard_error_handler errors;
    // The application icon as the desktop installs it, drawn from the same SVG.
    wizard_icon(256).save(output_folder + QStringLiteral("/mervane-256.png"));
    db2lite_fixture database;
    database.use_environment();
    {
        wizard_harness wizard;
        wizard.shell().move(40, 40);
        shoot(&wizard.shell(), QStringLiteral("wizard-0-welcome"));
        wizard.next();
        wizard.type(QStringLiteral("edit_1014"), QString::fromStdString(database.dsn()));
        wizard.type(QStringLiteral("edit_1012"), QString::fromStdString(database.user()));
        wizard.type(QStringLiteral("edit_1013"), QString::fromStdString(database.password()));
        shoot(&wizard.shell(), QStringLiteral("wizard-1-db2"));
        wizard.next();
        shoot(&wizard.shell(), QStringLiteral("wizard-2-security"));
        wizard.next();
        wizard.type(QStringLiteral("edit_1003"), source);
        wizard.type(QStringLiteral("edit_1004"), QStringLiteral("VELO"));
        shoot(&wizard.shell(), QStringLiteral("wizard-3-source"));
        // Browse: the file dialog offers .mdb and .accdb files alike; cancelled, it changes
        // nothing.
        wizard.boxes().then([](QWidget* modal) {
            shoot(modal, QStringLiteral("dialog-browse-source"));
            modal->close();
        });
        wizard.find<QAbstractButton>(QStringLiteral("button_1107"))->click();
        wizard.next();
        select(wizard,
               {QStringLiteral("Customers"), QStringLiteral("Orders"), QStringLiteral("Products")});
        add_query(wizard, QStringLiteral("Big Orders"),
                  QStringLiteral("SELECT *\nFROM Orders\nWHERE OrderID > 2"), true);
        add_query(wizard, QStringLiteral("Broken"), QStringLiteral("SELECT * FROM NoSuchTable"),
                  false);
        shoot(&wizard.shell(), QStringLiteral("wizard-4-tables"));
        wizard.boxes().then([](QWidget* modal) {
            shoot(modal, QStringLiteral("dialog-continue"));
            modal->findChild<QAbstractButton*>(QStringLiteral("button_2"))->click();
        });
        wizard.next();
        if (!QTest::qWaitFor([&] { return wizard.current() == 116; }, 60000)) {
            std::fprintf(stderr, "the run did not end\n");
        }
        shoot(&wizard.shell(), QStringLiteral("wizard-6-finish-errors"));
    }
    {
        wizard_harness wizard;
        wizard.shell().move(40, 40);
        wizard.next();
        wizard.type(QStringLiteral("edit_1014"), QString::fromStdString(database.dsn()));
        wizard.type(QStringLiteral("edit_1012"), QString::fromStdString(database.user()));
        wizard.type(QStringLiteral("edit_1013"), QString::fromStdString(database.password()));
        wizard.next();
        wizard.next();
        wizard.type(QStringLiteral("edit_1003"), big);
        wizard.type(QStringLiteral("edit_1004"), QStringLiteral("BIG"));
        wizard.next();
        wizard.find<QAbstractButton>(QStringLiteral("button_1102"))->click();
        wizard.next();
        if (!QTest::qWaitFor([&] { return wizard.settings().current_record() > 60000; }, 120000)) {
            std::fprintf(stderr, "the run did not get far\n");
        }
        shoot(&wizard.shell(), QStringLiteral("wizard-5-progress"));
        wizard.program().progress().stop_run();
    }
    {
        wizard_harness wizard;
        wizard.shell().move(40, 40);
        wizard.shell().go_to_page(116);
        shoot(&wizard.shell(), QStringLiteral("wizard-6-finish"));
        dlg_error_ex dialog(
            QStringLiteral("Internal error: \ncode=2e2e5c636f6d6d6f6e2f7564625f636f6e765c313234"));
        wizard.boxes().then([](QWidget* modal) {
            shoot(modal, QStringLiteral("dialog-internal-error"));
            modal->findChild<QAbstractButton*>(QStringLiteral("button_1"))->click();
        });
        dialog.exec();
    }
    return 0;
}
