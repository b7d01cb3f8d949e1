// A conversion started from the wizard: the progress page runs it on its thread and moves to
// the finish page; errors reach the continue dialog and the finish page's list; closing the
// wizard during a run stops it and keeps every row sent.
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include "common/common_error_handler.h"
#include "common/common_mervane_convertor.h"
#include "support_odbc.h"
#include "wizard/pages/wizard_progress_page.h"
#include "wizard/wizard_shell.h"
#include "wizard_test_suites.h"
#include "wizard_test_support.h"

namespace {

const QString success_text = QStringLiteral(
    "Wizard has converted your MS Access database into\nDB2 database successfully.\n\nClick "
    "'Finish' to exit the wizard.");
const QString errors_text = QStringLiteral(
    "There were some errors while converting the database.\nClick 'Finish' to exit the wizard.");

modal_answerer::action fill_query(const QString& name, const QString& sql) {
    return [name, sql](QWidget* modal) {
        modal->findChild<QLineEdit*>(QStringLiteral("edit_1019"))->setText(name);
        modal->findChild<QPlainTextEdit*>(QStringLiteral("edit_1020"))->setPlainText(sql);
        modal->findChild<QAbstractButton*>(QStringLiteral("button_1"))->click();
    };
}

void select_tables(wizard_harness& wizard, const QStringList& names) {
    auto* available = wizard.find<QListWidget>(QStringLiteral("list_1317"));
    for (const QString& name : names) {
        const auto found = available->findItems(name, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        available->setCurrentItem(found.first());
        wizard.find<QAbstractButton>(QStringLiteral("button_1101"))->click();
    }
}

std::int64_t rows_in(const db2lite_fixture& database, const std::string& table) {
    odbc_session session(database.dsn(), database.user(), database.password());
    return session.scalar("SELECT COUNT(*) FROM WIZ." + table);
}

}  // namespace

class wizard_run_test : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init() { error_handler::ref().set_silent(false); }
    void the_bar_position_data();
    void the_bar_position();
    void a_whole_database_lands_and_the_finish_page_says_so();
    void errors_reach_the_continue_dialog_and_the_finish_page_data();
    void errors_reach_the_continue_dialog_and_the_finish_page();
    void closing_during_a_run_stops_it_and_keeps_the_rows_sent();
};

void wizard_run_test::the_bar_position_data() {
    QTest::addColumn<uint>("tables");
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("records");
    QTest::addColumn<uint>("record");
    QTest::addColumn<int>("percent");
    QTest::newRow("second of four tables, row 50 of 200") << 4u << 1u << 200u << 50u << 31;
    QTest::newRow("no tables") << 0u << 0u << 0u << 0u << 0;
    QTest::newRow("an empty table") << 3u << 1u << 0u << 0u << 33;
    QTest::newRow("all tables done") << 4u << 4u << 0u << 0u << 100;
    QTest::newRow("more rows read than counted") << 1u << 0u << 100u << 250u << 100;
    QTest::newRow("huge counts do not overflow")
        << 1000000u << 999999u << 4000000000u << 4000000000u << 99;
}

void wizard_run_test::the_bar_position() {
    QFETCH(uint, tables);
    QFETCH(uint, index);
    QFETCH(uint, records);
    QFETCH(uint, record);
    QFETCH(int, percent);
    QCOMPARE(wizard_progress_percent(tables, index, records, record), percent);
}

void wizard_run_test::a_whole_database_lands_and_the_finish_page_says_so() {
    db2lite_fixture database;
    database.use_environment();
    wizard_harness wizard;
    wizard.pass_db2_page(database);
    wizard.pass_source_page(fixture_path("access/rows.mdb"));
    wizard.find<QAbstractButton>(QStringLiteral("button_1102"))->click();
    wizard.next();
    QCOMPARE(wizard.current(), 106);
    // Every button is off while the run goes.
    settle();
    for (auto which : {QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton}) {
        QVERIFY(!wizard.shell().button(which)->isEnabled());
    }
    QTRY_COMPARE_WITH_TIMEOUT(wizard.current(), 116, 120000);
    settle();
    QCOMPARE(wizard.find<QLabel>(QStringLiteral("text_1314"))->text(), success_text);
    QVERIFY(!wizard.find<QWidget>(QStringLiteral("edit_1016"))->isVisible());
    QVERIFY(!wizard.shell().button(QWizard::CancelButton)->isEnabled());
    QVERIFY(!wizard.shell().button(QWizard::HelpButton)->isEnabled());
    QVERIFY(wizard.shell().button(QWizard::FinishButton)->isEnabled());
    QVERIFY(wizard.shell().button(QWizard::FinishButton)->isVisible());
    QVERIFY(wizard.boxes().shown.empty());
    const std::pair<const char*, int> expected[] = {{"T250", 250}, {"T100", 100},
                                                    {"T101", 101}, {"EMPTYIDENTITY", 0},
                                                    {"EMPTY", 0},  {"GAPS", 4}};
    for (const auto& [table, rows] : expected) {
        QCOMPARE(rows_in(database, table), std::int64_t{rows});
    }
    QVERIFY(wizard.settings().summary().whole());
}

void wizard_run_test::errors_reach_the_continue_dialog_and_the_finish_page_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("t100_rows");  // -1: the run ended before the table
    QTest::newRow("tick the box and continue") << "tick" << 1 << 3 << 100;
    QTest::newRow("Escape continues") << "escape" << 3 << 3 << 100;
    QTest::newRow("Abort ends the run") << "abort" << 1 << 1 << -1;
}

void wizard_run_test::errors_reach_the_continue_dialog_and_the_finish_page() {
    QFETCH(QString, answer);
    QFETCH(int, dialogs);
    QFETCH(int, listed);
    QFETCH(int, t100_rows);
    db2lite_fixture database;
    database.use_environment();
    wizard_harness wizard;
    wizard.pass_db2_page(database);
    wizard.pass_source_page(fixture_path("access/rows.mdb"));
    select_tables(wizard, {QStringLiteral("T100")});
    // Three queries on a table the source does not have: each fails on its own, before
    // T100 in the run's order.
    for (const char* name : {"Bad1", "Bad2", "Bad3"}) {
        wizard.boxes().then(
            fill_query(QString::fromLatin1(name), QStringLiteral("SELECT * FROM NoSuchTable")));
        wizard.find<QAbstractButton>(QStringLiteral("button_1114"))->click();
    }
    for (int i = 0; i < 3; ++i) {
        if (answer == QStringLiteral("tick")) {
            wizard.boxes().then(modal_answerer::tick_and_click("check_1222", "button_2"));
        } else if (answer == QStringLiteral("escape")) {
            wizard.boxes().then(modal_answerer::key(Qt::Key_Escape));
        } else {
            wizard.boxes().then(modal_answerer::click("button_1"));
        }
    }
    wizard.next();
    QTRY_COMPARE_WITH_TIMEOUT(wizard.current(), 116, 60000);
    settle();
    QCOMPARE(int(wizard.boxes().shown.size()), 3 + dialogs);  // the three query dialogs first
    const shown_box& first = wizard.boxes().shown.at(3);
    QCOMPARE(first.name, QStringLiteral("dialog_115"));
    QCOMPARE(first.caption, QStringLiteral("Mervane 1.1 Error"));
    QVERIFY2(first.text.startsWith(QStringLiteral("Bad1: ")), qPrintable(first.text));
    QCOMPARE(wizard.find<QLabel>(QStringLiteral("text_1314"))->text(), errors_text);
    auto* list = wizard.find<QPlainTextEdit>(QStringLiteral("edit_1016"));
    QVERIFY(list->isVisible());
    QVERIFY(list->isReadOnly());
    const QStringList lines = list->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), listed);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("Bad1: ")));
    if (t100_rows >= 0) {
        QCOMPARE(rows_in(database, "T100"), std::int64_t{t100_rows});
    } else {
        QVERIFY(!wizard.settings().summary().completed);
        QCOMPARE(wizard.settings().summary().rows_landed, std::uint64_t{0});
    }
}

void wizard_run_test::closing_during_a_run_stops_it_and_keeps_the_rows_sent() {
    db2lite_fixture database;
    database.use_environment();
    wizard_harness wizard;
    wizard.pass_db2_page(database);
    wizard.pass_source_page(fixture_path("access/big.mdb"));
    select_tables(wizard, {QStringLiteral("Facts")});
    wizard.next();
    QTRY_VERIFY_WITH_TIMEOUT(wizard.settings().current_record() > 2000, 60000);
    wizard.boxes().then(modal_answerer::press(QMessageBox::Yes));
    wizard.shell().close();
    settle();
    QVERIFY(!wizard.shell().isVisible());
    QElapsedTimer clock;
    clock.start();
    // What the program does when the sheet has closed.
    wizard.program().progress().stop_run();
    qInfo("the run stopped %lld ms after the wizard closed",
          static_cast<long long>(clock.elapsed()));
    const conversion_summary& summary = wizard.settings().summary();
    QVERIFY(!summary.completed);
    QVERIFY(summary.rows_landed > 0);
    QVERIFY(summary.rows_landed < 300000);
    QCOMPARE(rows_in(database, "FACTS"), static_cast<std::int64_t>(summary.rows_landed));
}

WIZARD_TEST_SUITE(wizard_run_test)
#include "wizard_run_test.moc"
