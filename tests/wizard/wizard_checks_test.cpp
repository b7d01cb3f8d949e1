// The checks of the security and source pages, each with the message it shows, its caption
// and whether the page stays.
#include <QMessageBox>
#include <QTest>
#include <fstream>

#include "common/common_mervane_convertor.h"
#include "dao/workgroup/dao_system_db_image.h"
#include "wizard_test_suites.h"
#include "wizard_test_support.h"

namespace {

const QString not_a_workgroup_file = QStringLiteral(
    "The file does not comply with MS Access workgroup information\n"
    "file format. Leave all the fields empty on this wizard page if your\n"
    "database is not protected with MS Access user-level security.");

// A real workgroup information file: the Jet 4 system database the program carries.
std::string write_workgroup_file(const temp_folder& folder) {
    const auto bytes = dao_system_db_file(dao_system_db_kind::jet4);
    return folder.write("system.mdw", std::string(bytes.begin(), bytes.end()));
}

}  // namespace

class wizard_checks_test : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void the_security_page_checks_its_fields_data();
    void the_security_page_checks_its_fields();
    void the_source_page_checks_the_database_data();
    void the_source_page_checks_the_database();
    void an_unticked_password_box_stores_no_password();
};

void wizard_checks_test::the_security_page_checks_its_fields_data() {
    QTest::addColumn<QString>("file");  // "mdw": a workgroup file, "mdb": an Access database
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("caption");  // empty: no box, the page goes on
    QTest::addColumn<QString>("message");
    const QString error = QStringLiteral("Mervane 1.1 Error");
    const QString info = QStringLiteral("Mervane 1.1 Message");
    QTest::newRow("nothing") << ""
                             << ""
                             << ""
                             << ""
                             << "";
    QTest::newRow("a password alone") << ""
                                      << ""
                                      << "secret"
                                      << ""
                                      << "";
    QTest::newRow("a user without a file")
        << ""
        << "admin"
        << "" << info << "You should enter path to MS Access workgroup information file";
    QTest::newRow("a missing file")
        << "/nowhere/system.mdw"
        << "admin"
        << "" << error
        << "Workgroup information file does not exist.\nPlease verify the correct path was given.";
    QTest::newRow("not a workgroup file") << "mdb"
                                          << "admin"
                                          << "" << error << not_a_workgroup_file;
    QTest::newRow("a workgroup file without a user") << "mdw"
                                                     << ""
                                                     << "" << info << "You should enter user name";
    QTest::newRow("a workgroup file and a user, with blanks around") << "  mdw  "
                                                                     << "admin"
                                                                     << ""
                                                                     << ""
                                                                     << "";
}

void wizard_checks_test::the_security_page_checks_its_fields() {
    QFETCH(QString, file);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    db2lite_fixture database;
    database.use_environment();
    wizard_harness wizard;
    wizard.pass_db2_page(database);
    QString path = file;
    if (file.trimmed() == QStringLiteral("mdw")) {
        path.replace(QStringLiteral("mdw"),
                     QString::fromStdString(write_workgroup_file(wizard.folder())));
    } else if (file == QStringLiteral("mdb")) {
        path = fixture_path("access/rows.mdb");
    }
    wizard.type(QStringLiteral("edit_1003"), path);
    wizard.type(QStringLiteral("edit_1004"), user);
    wizard.type(QStringLiteral("edit_1005"), password);
    if (!caption.isEmpty()) {
        wizard.boxes().then(modal_answerer::press(QMessageBox::Ok));
    }
    wizard.next();
    if (caption.isEmpty()) {
        QCOMPARE(wizard.current(), 105);
        QVERIFY(wizard.boxes().shown.empty());
        QCOMPARE(wizard.settings().acc().ugl_file(), path.trimmed().toStdU16String());
    } else {
        QCOMPARE(wizard.current(), 107);
        QCOMPARE(wizard.boxes().shown.size(), size_t{1});
        QCOMPARE(wizard.boxes().shown[0].caption, caption);
        QCOMPARE(wizard.boxes().shown[0].text, message);
    }
}

void wizard_checks_test::the_source_page_checks_the_database_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");  // empty with a caption: any text
    QTest::newRow("empty") << ""
                           << "Mervane 1.1 Message"
                           << "Please select the MS Access database to convert.";
    QTest::newRow("missing")
        << "/nowhere/Sales.mdb"
        << "Mervane 1.1 Error"
        << "Source file does not exist.\nPlease verify the correct path was given.";
    QTest::newRow("not an Access file") << "json"
                                        << "Mervane 1.1 Error"
                                        << "";
    QTest::newRow("a database") << "mdb"
                                << ""
                                << "";
}

void wizard_checks_test::the_source_page_checks_the_database() {
    QFETCH(QString, source);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    db2lite_fixture database;
    database.use_environment();
    wizard_harness wizard;
    wizard.pass_db2_page(database);
    wizard.next();
    QCOMPARE(wizard.current(), 105);
    if (source == QStringLiteral("mdb")) {
        source = fixture_path("access/rows.mdb");
    } else if (source == QStringLiteral("json")) {
        source = fixture_path("access/rows.json");
    }
    wizard.type(QStringLiteral("edit_1003"), source);
    if (!caption.isEmpty()) {
        wizard.boxes().then(modal_answerer::press(QMessageBox::Ok));
    }
    wizard.next();
    if (caption.isEmpty()) {
        QCOMPARE(wizard.current(), 127);
        QVERIFY(wizard.boxes().shown.empty());
        return;
    }
    QCOMPARE(wizard.current(), 105);
    QCOMPARE(wizard.boxes().shown.size(), size_t{1});
    QCOMPARE(wizard.boxes().shown[0].caption, caption);
    if (message.isEmpty()) {
        QVERIFY(!wizard.boxes().shown[0].text.isEmpty());
    } else {
        QCOMPARE(wizard.boxes().shown[0].text, message);
    }
}

void wizard_checks_test::an_unticked_password_box_stores_no_password() {
    db2lite_fixture database;
    database.use_environment();
    wizard_harness wizard;
    wizard.pass_db2_page(database);
    wizard.next();
    auto* use_password = wizard.find<QAbstractButton>(QStringLiteral("check_1001"));
    auto* password = wizard.find<QLineEdit>(QStringLiteral("edit_1005"));
    QVERIFY(!use_password->isChecked());
    QVERIFY(!password->isEnabled());
    use_password->click();
    QVERIFY(use_password->isChecked());
    QVERIFY(password->isEnabled());
    password->setText(QStringLiteral("typed"));
    use_password->click();
    QVERIFY(!password->isEnabled());
    wizard.type(QStringLiteral("edit_1003"), fixture_path("access/rows.mdb"));
    wizard.next();
    QCOMPARE(wizard.current(), 127);
    QCOMPARE(wizard.settings().acc().db_password(), u"");
}

WIZARD_TEST_SUITE(wizard_checks_test)
#include "wizard_checks_test.moc"
