#include "wizard/pages/wizard_sel_tables_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/common_mervane_convertor.h"
#include "tk/tk_trace_log.h"
#include "wizard/dialogs/wizard_set_query_dlg.h"
#include "wizard/wizard_error_handler.h"
#include "wizard/wizard_shell.h"
#include "wizard/wizard_text.h"

namespace {

QString to_q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Adds the name where the list's order puts it and returns its row.
int insert_sorted(QListWidget* list, const QString& name) {
    int row = 0;
    while (row < list->count() && !sel_tables_page::name_less(name, list->item(row)->text())) {
        ++row;
    }
    list->insertItem(row, name);
    return row;
}

int find_exact(const QListWidget* list, const QString& name) {
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == name) {
            return row;
        }
    }
    return -1;
}

bool contains_ignoring_case(const QListWidget* list, const QString& name) {
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void select_row(QListWidget* list, int row) {
    if (list->count() == 0) {
        return;
    }
    list->setCurrentRow(std::min(row, list->count() - 1));
}

}  // namespace

bool sel_tables_page::name_less(const QString& left, const QString& right) {
    const int folded = left.compare(right, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : left < right;
}

sel_tables_page::sel_tables_page()
    : wizard_page(id, position::interior, 1015, QStringLiteral("Step 4 of 5"),
                  QStringLiteral("Select tables to convert")) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(add_control(1337, "text", make_text(QString())), 0, 0, 1, 3);
    auto* available = add_control(1317, "list", new QListWidget(this));
    auto* selected = add_control(1318, "list", new QListWidget(this));
    for (QListWidget* list : {available, selected}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setMinimumWidth(180);
    }
    layout->addWidget(add_control(1334, "text", make_text(QString(), available)), 1, 0);
    layout->addWidget(add_control(1312, "text", make_text(QString(), selected)), 1, 2);
    layout->addWidget(available, 2, 0);
    layout->addWidget(selected, 2, 2);
    auto* buttons = new QVBoxLayout;
    const auto add = [&](int id, const QString& text, void (sel_tables_page::*handler)()) {
        auto* button = add_control(id, "button", new QPushButton(text, this));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    buttons->addStretch(1);
    add(1101, QStringLiteral("A&dd >"), &sel_tables_page::on_add);
    add(1102, QStringLiteral("Add a&ll >"), &sel_tables_page::on_add_all);
    buttons->addSpacing(8);
    add(1111, QStringLiteral("< &Remove"), &sel_tables_page::on_delete);
    add(1110, QStringLiteral("< Re&move all"), &sel_tables_page::on_del_all);
    buttons->addSpacing(16);
    add(1114, QStringLiteral("&Add Query"), &sel_tables_page::on_add_query)->hide();
    buttons->addStretch(1);
    layout->addLayout(buttons, 2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    connect(selected, &QListWidget::itemDoubleClicked, this, &sel_tables_page::on_edit_query);
}

QListWidget* sel_tables_page::available() const {
    return static_cast<QListWidget*>(control(1317));
}

QListWidget* sel_tables_page::selected() const {
    return static_cast<QListWidget*>(control(1318));
}

bool sel_tables_page::is_query(const QString& name) const {
    return selected_queries_.count(name) != 0 || available_queries_.count(name) != 0;
}

bool sel_tables_page::in_either_list(const QString& name) const {
    return contains_ignoring_case(available(), name) || contains_ignoring_case(selected(), name);
}

bool sel_tables_page::page_init() {
    static_cast<QLabel*>(control(1337))
        ->setText(QStringLiteral("Select MS Access tables to convert into DB2 format."));
    static_cast<QLabel*>(control(1334))->setText(QStringLiteral("&Available tables:"));
    static_cast<QLabel*>(control(1312))->setText(QStringLiteral("&Selected tables:"));
    mervane_convertor& settings = mervane_convertor::ref();

    table_list_.clear();
    selected_queries_.clear();
    available_queries_.clear();
    available()->clear();
    selected()->clear();
    try {
        wizard_wait_cursor busy;
        std::vector<std::u16string> tables;
        settings.get_all_tables(tables);
        for (const std::u16string& table : tables) {
            table_list_.push_back(to_q(table));
        }
        // The database's own SELECT queries are picked like tables: the run stores each as a
        // table of its name.
        std::vector<std::pair<std::u16string, std::u16string>> saved_queries;
        settings.get_saved_queries(saved_queries);
        for (const auto& [name, sql] : saved_queries) {
            table_list_.push_back(to_q(name));
        }
    } catch (const tk_exception& e) {
        wizard_shell::error(QString::fromLocal8Bit(wizard_error_handler::user_text(e).c_str()));
    }
    for (const QString& name : table_list_) {
        insert_sorted(available(), name);
    }
    select_row(available(), 0);
    control(1114)->show();

    for (const auto& [name16, sql16] : settings.selection()) {
        const QString name = to_q(name16);
        const QString sql = to_q(sql16);
        if (!sql.isEmpty() && !in_either_list(name)) {
            insert_sorted(selected(), name);
            selected_queries_[name] = sql;
        } else if (const int row = find_exact(available(), name); row >= 0) {
            move_entry(available(), selected(), row);
        }
    }
    for (const auto& [name16, sql16] : settings.available_queries()) {
        const QString name = to_q(name16);
        available_queries_[name] = to_q(sql16);
        if (!sql16.empty() && !contains_ignoring_case(available(), name)) {
            insert_sorted(available(), name);
        }
    }
    return true;
}

void sel_tables_page::move_entry(QListWidget* from, QListWidget* to, int row) {
    const QString name = from->item(row)->text();
    insert_sorted(to, name);
    delete from->takeItem(row);
    query_map& source = from == available() ? available_queries_ : selected_queries_;
    query_map& target = from == available() ? selected_queries_ : available_queries_;
    if (const auto found = source.find(name); found != source.end()) {
        target.try_emplace(name, found->second);
        source.erase(found);
    }
}

void sel_tables_page::after_move(QListWidget* from, QListWidget* to, int row) {
    if (from->count() == 0) {
        to->setFocus();
        select_row(to, 0);
    } else {
        select_row(from, row);
    }
}

void sel_tables_page::on_add() {
    TK_TRACE(2, "sel_tables_page::on_add");
    const int row = available()->currentRow();
    if (row < 0 || available()->currentItem() == nullptr ||
        !available()->currentItem()->isSelected()) {
        return;
    }
    move_entry(available(), selected(), row);
    after_move(available(), selected(), row);
}

void sel_tables_page::on_delete() {
    TK_TRACE(2, "sel_tables_page::on_delete");
    const int row = selected()->currentRow();
    if (row < 0 || selected()->currentItem() == nullptr ||
        !selected()->currentItem()->isSelected()) {
        return;
    }
    move_entry(selected(), available(), row);
    after_move(selected(), available(), row);
}

void sel_tables_page::on_add_all() {
    TK_TRACE(2, "sel_tables_page::on_add_all");
    while (available()->count() > 0) {
        move_entry(available(), selected(), 0);
    }
    selected()->setFocus();
    select_row(selected(), 0);
}

void sel_tables_page::on_del_all() {
    TK_TRACE(2, "sel_tables_page::on_del_all");
    while (selected()->count() > 0) {
        move_entry(selected(), available(), 0);
    }
    available()->setFocus();
    select_row(available(), 0);
}

void sel_tables_page::on_add_query() {
    TK_TRACE(2, "sel_tables_page::on_add_query");
    QString name;
    QString sql;
    for (;;) {
        set_query_dlg dialog(name, sql, this);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        name = dialog.table_name();
        sql = dialog.sql();
        if (!in_either_list(name)) {
            selected()->setCurrentRow(insert_sorted(selected(), name));
            selected_queries_[name] = sql;
            return;
        }
        wizard_shell::message(QStringLiteral("Duplicate table name. Try again."));
    }
}

void sel_tables_page::on_edit_query() {
    TK_TRACE(2, "sel_tables_page::on_edit_query");
    QListWidgetItem* item = selected()->currentItem();
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    const QString name = item->text();
    const auto found = selected_queries_.find(name);
    if (found == selected_queries_.end()) {
        return;
    }
    set_query_dlg dialog(name, found->second, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    selected_queries_.erase(found);
    selected_queries_[dialog.table_name()] = dialog.sql();
    delete selected()->takeItem(selected()->row(item));
    selected()->setCurrentRow(insert_sorted(selected(), dialog.table_name()));
}

int sel_tables_page::on_next() {
    if (available()->count() != 0 && selected()->count() == 0 &&
        !wizard_shell::question(QStringLiteral("There are no tables selected. Continue anyway?"))) {
        return -1;
    }
    table_list_.clear();
    for (int row = 0; row < selected()->count(); ++row) {
        const QString name = selected()->item(row)->text();
        if (!is_query(name)) {
            table_list_.push_back(name);
        }
    }
    mervane_convertor& settings = mervane_convertor::ref();
    settings.selected_tables().clear();
    for (const QString& name : table_list_) {
        settings.selected_tables().push_back(name.toStdU16String());
    }
    settings.selection().clear();
    for (const auto& [name, sql] : selected_queries_) {
        settings.selection()[name.toStdU16String()] = sql.toStdU16String();
    }
    settings.available_queries().clear();
    for (const auto& [name, sql] : available_queries_) {
        settings.available_queries()[name.toStdU16String()] = sql.toStdU16String();
    }
    return 0;
}
