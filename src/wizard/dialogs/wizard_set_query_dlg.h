#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

// "Add Query": a name to store the result under and a SELECT statement, with a test of the
// statement against the source database.
class set_query_dlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int id = 128;
    static constexpr int max_sql = 2047;
    static constexpr int max_test_sql = 259;

    set_query_dlg(const QString& table_name, const QString& sql, QWidget* parent = nullptr);

    const QString& table_name() const noexcept { return table_name_; }
    const QString& sql() const noexcept { return sql_; }

    // Whether the text is acceptable as a query: empty (reported apart), or starting with
    // SELECT in any case after leading blanks.
    static bool is_select(const QString& text);
    static QString without_leading_blanks(const QString& text);

    void accept() override;

  private:
    void on_test_query();

    QLineEdit* name_edit_;
    QPlainTextEdit* sql_edit_;
    QString table_name_;
    QString sql_;
};
