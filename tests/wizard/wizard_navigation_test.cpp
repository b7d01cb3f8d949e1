// The page flow as a user meets it: Next and Back run the pages' checks and keep what was
// typed, a profile shows on the following pages, and Cancel, Escape and the close box all
// ask before the wizard closes.
#include <QMessageBox>
#include <QTest>

#include <QPushButton>
#include "common/common_mervane_convertor.h"
#include "support_temp_folder.h"
#include "tk/text/tk_utf.h"
#include "wizard/pages/wizard_welcome_page.h"
#include "wizard/wizard_shell.h"
#include "wizard_test_suites.h"
#include "wizard_test_support.h"

class wizard_navigation_test : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void the_sheet_shows_the_title_and_the_first_page();
    void next_and_back_keep_what_the_pages_hold();
    void a_refused_db2_connection_keeps_the_db2_page();
    void a_profile_loaded_on_the_welcome_page_shows_on_the_next_pages();
    void a_profile_on_the_command_line_is_loaded_at_start();
    void cancel_asks_with_no_as_default();
    void cancel_asks_with_no_as_default_data();
};

void wizard_navigation_test::the_sheet_shows_the_title_and_the_first_page() {
    wizard_harness wizard;
    QCOMPARE(wizard.shell().windowTitle(), QStringLiteral("Mervane 1.1"));
    QCOMPARE(wizard.current(), 103);
    QVERIFY(wizard_shell::is_initialized());
    QVERIFY(!wizard.shell().button(QWizard::BackButton)->isVisible() ||
            !wizard.shell().button(QWizard::BackButton)->isEnabled());
    QVERIFY(wizard.shell().button(QWizard::NextButton)->isEnabled());
    // Controls are found by the id of their kind.
    QVERIFY(wizard.find<QAbstractButton>(QStringLiteral("button_1115")) != nullptr);
    QCOMPARE(wizard.find<QAbstractButton>(QStringLiteral("button_1115"))->text(),
             QStringLiteral("&Load Settings"));
}

void wizard_navigation_test::next_and_back_keep_what_the_pages_hold() {
    db2lite_fixture database;
    database.use_environment();
    wizard_harness wizard;
    wizard.pass_db2_page(database);
    // The security page's Back stores its fields and returns to the DB2 page.
    wizard.type(QStringLiteral("edit_1005"), QStringLiteral("only-a-password"));
    wizard.back();
    QCOMPARE(wizard.current(), 130);
    QCOMPARE(wizard.text(QStringLiteral("edit_1014")), QString::fromStdString(database.dsn()));
    QCOMPARE(wizard.settings().acc().ugl_password(), u"only-a-password");
    wizard.next();
    QCOMPARE(wizard.current(), 107);
    QCOMPARE(wizard.text(QStringLiteral("edit_1005")), QStringLiteral("only-a-password"));
    // A password alone is accepted; the source page's Back stores what it shows.
    wizard.next();
    QCOMPARE(wizard.current(), 105);
    wizard.type(QStringLiteral("edit_1003"), QStringLiteral("/nowhere/Sales.mdb"));
    wizard.type(QStringLiteral("edit_1004"), QStringLiteral("sales"));
    wizard.tick(QStringLiteral("radio_1331"));
    wizard.tick(QStringLiteral("check_1226"));
    wizard.back();
    QCOMPARE(wizard.current(), 107);
    QCOMPARE(wizard.settings().source(), u"/nowhere/Sales.mdb");
    QCOMPARE(wizard.settings().db2().schema(), u"SALES");
    QCOMPARE(wizard.settings().mode(), 2);
    QVERIFY(wizard.settings().skip_indexes());
    wizard.next();
    QCOMPARE(wizard.text(QStringLiteral("edit_1004")), QStringLiteral("SALES"));
    QVERIFY(wizard.find<QAbstractButton>(QStringLiteral("radio_1331"))->isChecked());
    QVERIFY(wizard.find<QAbstractButton>(QStringLiteral("check_1226"))->isChecked());
    QVERIFY(wizard.boxes().shown.empty());
}

void wizard_navigation_test::a_refused_db2_connection_keeps_the_db2_page() {
    db2lite_fixture database;
    database.use_environment();
    wizard_harness wizard;
    wizard.next();
    wizard.type(QStringLiteral("edit_1014"), QString::fromStdString(database.dsn()));
    wizard.type(QStringLiteral("edit_1012"), QString::fromStdString(database.user()));
    wizard.type(QStringLiteral("edit_1013"), QStringLiteral("not-the-password"));
    wizard.boxes().then(modal_answerer::press(QMessageBox::Ok));
    wizard.next();
    QCOMPARE(wizard.current(), 130);
    QCOMPARE(wizard.boxes().shown.size(), size_t{1});
    QCOMPARE(wizard.boxes().shown[0].caption, QStringLiteral("Mervane 1.1 Error"));
    QVERIFY(!wizard.boxes().shown[0].text.isEmpty());
    // Nothing of the password reaches the message.
    QVERIFY(!wizard.boxes().shown[0].text.contains(QStringLiteral("not-the-password")));
}

namespace {

std::string profile_text(const std::string& dsn) {
    return "[DB2 settings]\nuser=PROFILEUSER\nschema=FROMPROFILE\n"
           "[Generic settings]\ndest=" +
           dsn + "\nmode=1\n";
}

}  // namespace

void wizard_navigation_test::a_profile_loaded_on_the_welcome_page_shows_on_the_next_pages() {
    temp_folder folder;
    const std::string path = folder.write("saved.mrv", profile_text("PROFILEDSN"));
    wizard_harness wizard;
    wizard.program().welcome().load_settings(QString::fromStdString(path));
    wizard.next();
    QCOMPARE(wizard.current(), 130);
    QCOMPARE(wizard.text(QStringLiteral("edit_1014")), QStringLiteral("PROFILEDSN"));
    QCOMPARE(wizard.text(QStringLiteral("edit_1012")), QStringLiteral("PROFILEUSER"));
    QVERIFY(wizard.boxes().shown.empty());
}

void wizard_navigation_test::a_profile_on_the_command_line_is_loaded_at_start() {
    temp_folder folder;
    const std::string path = folder.write("with blanks.mrv", profile_text("ARGDSN"));
    // The program's arguments joined by blanks name the file.
    const QStringList arguments = QString::fromStdString(path).split(QLatin1Char(' '));
    {
        wizard_harness wizard(arguments);
        QCOMPARE(wizard.settings().destination(), u"ARGDSN");
        QCOMPARE(wizard.settings().db2().schema(), u"FROMPROFILE");
        QCOMPARE(wizard.settings().mode(), 1);
    }
    // A file that is not a profile changes nothing and says nothing.
    wizard_harness other(QStringList{QStringLiteral("/nowhere/at/all.mrv")});
    QCOMPARE(other.settings().destination(), u"");
    QVERIFY(other.boxes().shown.empty());
}

void wizard_navigation_test::cancel_asks_with_no_as_default_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << QStringLiteral("cancel");
    QTest::newRow("Escape key") << QStringLiteral("escape");
    QTest::newRow("close box") << QStringLiteral("close");
}

void wizard_navigation_test::cancel_asks_with_no_as_default() {
    QFETCH(QString, how);
    wizard_harness wizard;
    wizard.next();
    const auto ask = [&] {
        if (how == QStringLiteral("cancel")) {
            wizard.shell().button(QWizard::CancelButton)->click();
        } else if (how == QStringLiteral("escape")) {
            QTest::keyClick(&wizard.shell(), Qt::Key_Escape);
        } else {
            wizard.shell().close();
        }
        settle();
    };
    bool default_is_no = false;
    wizard.boxes().then([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        default_is_no =
            static_cast<QAbstractButton*>(box->defaultButton()) == box->button(QMessageBox::No);
        // Enter takes the default: No.
        QTest::keyClick(box, Qt::Key_Return);
    });
    ask();
    QVERIFY(default_is_no);
    QVERIFY(wizard.shell().isVisible());
    QCOMPARE(wizard.current(), 130);
    QCOMPARE(wizard.boxes().shown.at(0).caption, QStringLiteral("Mervane 1.1 Question"));
    QCOMPARE(wizard.boxes().shown.at(0).text,
             QStringLiteral("Are you sure you want to exit the wizard?"));
    wizard.boxes().then(modal_answerer::press(QMessageBox::Yes));
    ask();
    QVERIFY(!wizard.shell().isVisible());
    QCOMPARE(wizard.shell().result(), int{QDialog::Rejected});
}

WIZARD_TEST_SUITE(wizard_navigation_test)
#include "wizard_navigation_test.moc"
