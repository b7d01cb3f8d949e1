#pragma once

#include <QString>
#include <map>
#include <vector>

#include "wizard/pages/wizard_page.h"

class QListWidget;

// Step 4: the source's tables and the user's queries, moved between an "available" and a
// "selected" list; queries are written in the query dialog. Next stores the selection.
class sel_tables_page : public wizard_page {
    Q_OBJECT
  public:
    static constexpr int id = 127;
    using query_map = std::map<QString, QString>;

    sel_tables_page();

    bool page_init() override;
    int on_next() override;

    void on_add();
    void on_delete();
    void on_add_all();
    void on_del_all();
    void on_add_query();
    void on_edit_query();

    // The order of both lists: case-insensitive by Unicode case folding, whatever the
    // locale, with names equal but for case in code-unit order.
    static bool name_less(const QString& left, const QString& right);

  private:
    QListWidget* available() const;
    QListWidget* selected() const;
    bool is_query(const QString& name) const;
    bool in_either_list(const QString& name) const;
    void move_entry(QListWidget* from, QListWidget* to, int row);
    void after_move(QListWidget* from, QListWidget* to, int row);

    std::vector<QString> table_list_;
    query_map selected_queries_;
    query_map available_queries_;
};
