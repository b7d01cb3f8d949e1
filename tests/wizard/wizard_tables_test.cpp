// The table page: the two lists in their order, the moves, the query dialog with its
// checks, editing a query, and the question when nothing is selected.
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>

#include "common/common_mervane_convertor.h"
#include "wizard/dialogs/wizard_set_query_dlg.h"
#include "wizard/pages/wizard_progress_page.h"
#include "wizard/pages/wizard_sel_tables_page.h"
#include "wizard_test_suites.h"
#include "wizard_test_support.h"

namespace {

QStringList entries(const QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) {
        names << list->item(row)->text();
    }
    return names;
}

// Fills the query dialog and presses OK.
modal_answerer::action fill_query(const QString& name, const QString& sql) {
    return [name, sql](QWidget* modal) {
        modal->findChild<QLineEdit*>(QStringLiteral("edit_1019"))->setText(name);
        modal->findChild<QPlainTextEdit*>(QStringLiteral("edit_1020"))->setPlainText(sql);
        modal->findChild<QAbstractButton*>(QStringLiteral("button_1"))->click();
    };
}

// A double click on an entry: it becomes the current one, then the list reports the click.
void double_click(QListWidget* list, int row) {
    list->setCurrentRow(row);
    Q_EMIT list->itemDoubleClicked(list->item(row));
}

class table_page_fixture {
  public:
    explicit table_page_fixture(const char* source = "access/rows.mdb") {
        database_.use_environment();
        wizard_.pass_db2_page(database_);
        wizard_.pass_source_page(fixture_path(source));
    }
    wizard_harness& wizard() { return wizard_; }
    QListWidget* available() { return wizard_.find<QListWidget>(QStringLiteral("list_1317")); }
    QListWidget* selected() { return wizard_.find<QListWidget>(QStringLiteral("list_1318")); }
    void press(int id) {
        wizard_.find<QAbstractButton>(QStringLiteral("button_%1").arg(id))->click();
    }

  private:
    db2lite_fixture database_;
    wizard_harness wizard_;
};

}  // namespace

class wizard_tables_test : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void the_lists_hold_the_tables_in_case_insensitive_order();
    void the_databases_own_select_queries_are_offered_beside_its_tables();
    void the_select_check_data();
    void the_select_check();
    void a_query_is_added_edited_and_stored_on_next();
    void a_duplicate_query_name_reopens_the_dialog_with_the_input();
    void the_query_dialog_refuses_bad_input_data();
    void the_query_dialog_refuses_bad_input();
    void nothing_selected_asks_before_going_on();
};

void wizard_tables_test::the_lists_hold_the_tables_in_case_insensitive_order() {
    table_page_fixture page;
    const QStringList all{QStringLiteral("Empty"), QStringLiteral("EmptyIdentity"),
                          QStringLiteral("Gaps"),  QStringLiteral("T100"),
                          QStringLiteral("T101"),  QStringLiteral("T250")};
    QCOMPARE(entries(page.available()), all);
    QVERIFY(page.wizard().find<QWidget>(QStringLiteral("button_1114"))->isVisible());
    QCOMPARE(page.available()->currentRow(), 0);
    // Add moves the selected entry and selects the one now in its place.
    page.available()->setCurrentRow(2);
    page.press(1101);
    QCOMPARE(entries(page.selected()), QStringList{QStringLiteral("Gaps")});
    QCOMPARE(page.available()->currentItem()->text(), QStringLiteral("T100"));
    page.press(1102);
    QCOMPARE(entries(page.selected()), all);
    QCOMPARE(page.available()->count(), 0);
    QCOMPARE(page.selected()->currentRow(), 0);
    page.selected()->setCurrentRow(5);
    page.press(1111);
    QCOMPARE(entries(page.available()), QStringList{QStringLiteral("T250")});
    QCOMPARE(page.selected()->currentItem()->text(), QStringLiteral("T101"));
    page.press(1110);
    QCOMPARE(entries(page.available()), all);
    // A name in lower case sorts among the others, not after them as code units would.
    page.wizard().boxes().then(
        fill_query(QStringLiteral("alpha"), QStringLiteral("SELECT * FROM T100")));
    page.press(1114);
    page.wizard().boxes().then(
        fill_query(QStringLiteral("gb"), QStringLiteral("SELECT * FROM T100")));
    page.press(1114);
    QCOMPARE(entries(page.selected()),
             (QStringList{QStringLiteral("alpha"), QStringLiteral("gb")}));
    page.press(1110);
    QCOMPARE(entries(page.available()).mid(0, 4),
             (QStringList{QStringLiteral("alpha"), QStringLiteral("Empty"),
                          QStringLiteral("EmptyIdentity"), QStringLiteral("Gaps")}));
    QCOMPARE(entries(page.available()).at(4), QStringLiteral("gb"));
}

void wizard_tables_test::the_databases_own_select_queries_are_offered_beside_its_tables() {
    table_page_fixture page("corpus/jackcess/V2003/queryTestV2003.mdb");
    const QStringList offered = entries(page.available());
    QVERIFY2(offered.contains(QStringLiteral("SelectQuery")), qPrintable(offered.join(u',')));
    // An action query cannot become a table, so it is not offered.
    QVERIFY2(!offered.contains(QStringLiteral("UpdateQuery")), qPrintable(offered.join(u',')));
}

void wizard_tables_test::the_select_check_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("good");
    QTest::newRow("empty (reported apart)") << "" << true;
    QTest::newRow("plain") << "SELECT * FROM T" << true;
    QTest::newRow("blanks then lower case") << "   select a FROM T" << true;
    QTest::newRow("tab, line feed, return") << "\t\n\rSelect 1" << true;
    QTest::newRow("only the first six letters count") << "SELECTED" << true;
    QTest::newRow("five letters") << "SELEC" << false;
    QTest::newRow("blanks only") << "   \n" << false;
    QTest::newRow("another statement") << "DELETE FROM T" << false;
}

void wizard_tables_test::the_select_check() {
    QFETCH(QString, text);
    QFETCH(bool, good);
    QCOMPARE(set_query_dlg::is_select(text), good);
}

void wizard_tables_test::a_query_is_added_edited_and_stored_on_next() {
    table_page_fixture page;
    page.available()->setCurrentRow(3);  // T100
    page.press(1101);
    page.wizard().boxes().then(
        fill_query(QStringLiteral("Big"), QStringLiteral("  \n select * from T250")));
    page.press(1114);
    QCOMPARE(entries(page.selected()),
             (QStringList{QStringLiteral("Big"), QStringLiteral("T100")}));
    // Double-clicking a plain table does nothing; a query opens filled for editing.
    double_click(page.selected(), 1);
    settle();
    QVERIFY(page.wizard().boxes().shown.size() == 1);
    QString shown_sql;
    page.wizard().boxes().then([&](QWidget* modal) {
        shown_sql = modal->findChild<QPlainTextEdit*>(QStringLiteral("edit_1020"))->toPlainText();
        fill_query(QStringLiteral("Bigger"), shown_sql + QStringLiteral(" WHERE ID > 0"))(modal);
    });
    double_click(page.selected(), 0);
    settle();
    QCOMPARE(shown_sql, QStringLiteral("select * from T250"));
    QCOMPARE(entries(page.selected()),
             (QStringList{QStringLiteral("Bigger"), QStringLiteral("T100")}));
    page.wizard().next();
    QCOMPARE(page.wizard().current(), 106);
    page.wizard().program().progress().stop_run();
    mervane_convertor& settings = page.wizard().settings();
    QCOMPARE(settings.selection().at(u"Bigger"), u"select * from T250 WHERE ID > 0");
    QVERIFY(std::find(settings.selected_tables().begin(), settings.selected_tables().end(),
                      u"T100") != settings.selected_tables().end());
}

void wizard_tables_test::a_duplicate_query_name_reopens_the_dialog_with_the_input() {
    table_page_fixture page;
    QString reopened_name;
    QString reopened_sql;
    page.wizard().boxes().then(fill_query(QStringLiteral("t250"), QStringLiteral("SELECT 1")));
    page.wizard().boxes().then(modal_answerer::press(QMessageBox::Ok));
    page.wizard().boxes().then([&](QWidget* modal) {
        reopened_name = modal->findChild<QLineEdit*>(QStringLiteral("edit_1019"))->text();
        reopened_sql =
            modal->findChild<QPlainTextEdit*>(QStringLiteral("edit_1020"))->toPlainText();
        modal->findChild<QAbstractButton*>(QStringLiteral("button_2"))->click();
    });
    page.press(1114);
    QCOMPARE(page.wizard().boxes().shown.at(1).text,
             QStringLiteral("Duplicate table name. Try again."));
    QCOMPARE(reopened_name, QStringLiteral("t250"));
    QCOMPARE(reopened_sql, QStringLiteral("SELECT 1"));
    QCOMPARE(page.selected()->count(), 0);
}

void wizard_tables_test::the_query_dialog_refuses_bad_input_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << ""
                             << "SELECT 1"
                             << "Table name is empty!";
    QTest::newRow("not a SELECT") << "Q"
                                  << "UPDATE T SET A = 1"
                                  << "The query must start with SELECT.";
    QTest::newRow("no query") << "Q"
                              << ""
                              << "Query is empty!";
}

void wizard_tables_test::the_query_dialog_refuses_bad_input() {
    QFETCH(QString, name);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    table_page_fixture page;
    bool stayed_open = false;
    page.wizard().boxes().then(fill_query(name, sql));
    page.wizard().boxes().then(modal_answerer::press(QMessageBox::Ok));
    page.wizard().boxes().then([&](QWidget* modal) {
        stayed_open = modal->objectName() == QStringLiteral("dialog_128");
        modal->findChild<QAbstractButton*>(QStringLiteral("button_2"))->click();
    });
    page.press(1114);
    settle(50);
    QCOMPARE(page.wizard().boxes().shown.at(1).text, message);
    QVERIFY(stayed_open);
}

void wizard_tables_test::nothing_selected_asks_before_going_on() {
    table_page_fixture page;
    page.wizard().boxes().then(modal_answerer::press(QMessageBox::No));
    page.wizard().next();
    QCOMPARE(page.wizard().current(), 127);
    QCOMPARE(page.wizard().boxes().shown.at(0).text,
             QStringLiteral("There are no tables selected. Continue anyway?"));
    page.wizard().boxes().then(modal_answerer::press(QMessageBox::Yes));
    page.wizard().next();
    QCOMPARE(page.wizard().current(), 106);
}

WIZARD_TEST_SUITE(wizard_tables_test)
#include "wizard_tables_test.moc"
