// The shell's boxes before and after it is set up, help on each page, the two error
// dialogs with their buttons, the finish page's list, and the Qt version check.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrlQuery>

#include <QPushButton>
#include "support_temp_folder.h"
#include "wizard/dialogs/wizard_bug_report.h"
#include "wizard/dialogs/wizard_error_dialogs.h"
#include "wizard/pages/wizard_finish_page.h"
#include "wizard/pages/wizard_progress_page.h"
#include "wizard/wizard_program.h"
#include "wizard/wizard_shell.h"
#include "wizard_test_suites.h"
#include "wizard_test_support.h"

class wizard_dialogs_test : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void boxes_before_the_sheet_is_set_up_say_error_without_owner();
    void help_opens_the_topic_of_the_page();
    void a_missing_help_file_is_reported_and_the_wizard_goes_on();
    void the_internal_error_dialog_copies_and_mails_data();
    void the_internal_error_dialog_copies_and_mails();
    void the_continue_dialog_continues_on_escape_and_the_close_box_data();
    void the_continue_dialog_continues_on_escape_and_the_close_box();
    void the_finish_page_lists_each_error_on_one_line();
    void an_older_qt_is_refused();
};

void wizard_dialogs_test::boxes_before_the_sheet_is_set_up_say_error_without_owner() {
    QWidget* owner = reinterpret_cast<QWidget*>(1);
    {
        modal_answerer boxes;
        boxes.then([&](QWidget* modal) {
            owner = modal->parentWidget();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        wizard_shell::error(QStringLiteral("early"));
        QCOMPARE(boxes.shown.at(0).caption, QStringLiteral("Error"));
        QVERIFY(owner == nullptr);
    }
    wizard_harness wizard;
    wizard.boxes().then([&](QWidget* modal) {
        owner = modal->parentWidget();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    wizard_shell::message(QStringLiteral("late"));
    QCOMPARE(wizard.boxes().shown.at(0).caption, QStringLiteral("Mervane 1.1 Message"));
    QVERIFY(owner == &wizard.shell());
}

void wizard_dialogs_test::help_opens_the_topic_of_the_page() {
    temp_folder folder;
    const QString help = QString::fromStdString(folder.write("mervane.html", "<html></html>"));
    url_recorder desktop;
    wizard_harness wizard({}, help);
    QTest::keyClick(&wizard.shell(), Qt::Key_F1);
    wizard.next();
    wizard.shell().button(QWizard::HelpButton)->click();
    QCOMPARE(desktop.urls.size(), size_t{2});
    QCOMPARE(desktop.urls[0].fragment(), QStringLiteral("topic-1011"));
    QCOMPARE(desktop.urls[1].fragment(), QStringLiteral("topic-1010"));
    QCOMPARE(desktop.urls[1].toLocalFile(), help);
    // The progress page opens the file at its start; the finish page has no help.
    wizard.program().progress().on_help();
    QCOMPARE(desktop.urls.size(), size_t{3});
    QVERIFY(!desktop.urls[2].hasFragment());
    wizard.program().finish().on_help();
    QCOMPARE(desktop.urls.size(), size_t{3});
}

void wizard_dialogs_test::a_missing_help_file_is_reported_and_the_wizard_goes_on() {
    url_recorder desktop;
    wizard_harness wizard;
    wizard.boxes().then(modal_answerer::press(QMessageBox::Ok));
    QTest::keyClick(&wizard.shell(), Qt::Key_F1);
    settle();
    QCOMPARE(wizard.boxes().shown.at(0).text,
             QStringLiteral("Help file does not exist. Reinstall the program."));
    QVERIFY(desktop.urls.empty());
    wizard.next();
    QCOMPARE(wizard.current(), 130);
}

void wizard_dialogs_test::the_internal_error_dialog_copies_and_mails_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << "button_1" << 1;
    QTest::newRow("Copy to clipboard") << "button_1108" << 1108;
    QTest::newRow("Send bug") << "button_1112" << 1112;
}

void wizard_dialogs_test::the_internal_error_dialog_copies_and_mails() {
    QFETCH(QString, button);
    QFETCH(int, result);
    url_recorder desktop;
    wizard_harness wizard;
    QGuiApplication::clipboard()->clear();
    const QString message = QStringLiteral("Internal error: \ncode=615c37 & more");
    dlg_error_ex dialog(message);
    bool send_is_default = false;
    QTimer::singleShot(0, &dialog, [&] {
        send_is_default =
            dialog.findChild<QPushButton*>(QStringLiteral("button_1112"))->isDefault();
        dialog.findChild<QAbstractButton*>(button)->click();
    });
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Mervane 1.1 Error"));
    QVERIFY(send_is_default);
    if (result == 1108) {
        QCOMPARE(QGuiApplication::clipboard()->text(), message);
    }
    if (result == 1112) {
        QCOMPARE(desktop.urls.size(), size_t{1});
        const QUrl mail = desktop.urls[0];
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QStringLiteral(MRV_SUPPORT_EMAIL));
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Bug report on Mervane 1.1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), message);
    } else {
        QVERIFY(desktop.urls.empty());
    }
}

void wizard_dialogs_test::the_continue_dialog_continues_on_escape_and_the_close_box_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("tick");
    QTest::newRow("Continue") << "continue" << 2 << false;
    QTest::newRow("Escape") << "escape" << 2 << true;
    QTest::newRow("close box") << "close" << 2 << false;
    QTest::newRow("Abort") << "abort" << 1 << true;
}

void wizard_dialogs_test::the_continue_dialog_continues_on_escape_and_the_close_box() {
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(bool, tick);
    dlg_error_continue dialog(QStringLiteral("Orders, record #3: refused"));
    QVERIFY(!dialog.do_not_show());
    QTimer::singleShot(0, &dialog, [&] {
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("button_2"))->isDefault());
        if (tick) {
            dialog.findChild<QAbstractButton*>(QStringLiteral("check_1222"))->click();
        }
        if (how == QStringLiteral("continue")) {
            dialog.findChild<QAbstractButton*>(QStringLiteral("button_2"))->click();
        } else if (how == QStringLiteral("abort")) {
            dialog.findChild<QAbstractButton*>(QStringLiteral("button_1"))->click();
        } else if (how == QStringLiteral("escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            dialog.close();
        }
    });
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.do_not_show(), tick);
    QCOMPARE(dialog.findChild<QAbstractButton*>(QStringLiteral("check_1222"))->isChecked(), tick);
}

void wizard_dialogs_test::the_finish_page_lists_each_error_on_one_line() {
    wizard_harness wizard;
    wizard.shell().append_error("Orders: first line\nsecond line");
    for (int i = 0; i < 30; ++i) {
        wizard.shell().append_error("more");
    }
    QCOMPARE(int(wizard.shell().errors().size()), wizard_shell::max_errors);
    wizard.shell().go_to_page(gui_finish_page::id);
    settle();
    QCOMPARE(wizard.current(), 116);
    QVERIFY(wizard.shell().button(QWizard::FinishButton)->isVisible());
    QVERIFY(!wizard.shell().button(QWizard::NextButton)->isVisible());
    auto* list = wizard.find<QPlainTextEdit>(QStringLiteral("edit_1016"));
    QVERIFY(list->isVisible());
    const QStringList lines = list->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), wizard_shell::max_errors);
    QCOMPARE(lines.at(0), QStringLiteral("Orders: first line second line"));
    // The first time the list takes the focus (when the page opens) it passes it on to
    // Finish; later it keeps it.
    wizard.shell().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&wizard.shell()));
    settle(20);
    QVERIFY(wizard.shell().button(QWizard::FinishButton)->hasFocus());
    list->setFocus();
    settle(20);
    QVERIFY(list->hasFocus());
}

void wizard_dialogs_test::an_older_qt_is_refused() {
    QVERIFY(wizard_check_qt_version(qVersion()));
    modal_answerer boxes;
    boxes.then(modal_answerer::press(QMessageBox::Ok));
    boxes.then(modal_answerer::press(QMessageBox::Ok));
    QVERIFY(!wizard_check_qt_version("6.0.0") || QT_VERSION_STR == QStringLiteral("6.0.0"));
    QVERIFY(!wizard_check_qt_version("5.15.8"));
    QVERIFY(boxes.shown.at(0).text.startsWith(QStringLiteral("Incorrect version of Qt.")));
    QCOMPARE(boxes.unexpected, 0);
}

WIZARD_TEST_SUITE(wizard_dialogs_test)
#include "wizard_dialogs_test.moc"
