#include <gtest/gtest.h>

#include "support_trace_capture.h"
#include "tk/tk_exception.h"
#include "udb/udb_database.h"

namespace {

// A recordset with nothing but the base behaviour.
class bare_recordset : public udb_recordset {
  public:
    using udb_recordset::udb_recordset;
    void append_record(const udb_record&) override {}
};

// A recordset of three rows that refills one row object.
class counting_recordset : public udb_recordset {
  public:
    counting_recordset() : udb_recordset(u"Numbers", true) {
        row_.add(std::make_unique<udb_field>(u"N", 4, ole_variant(), true, false));
    }
    void append_record(const udb_record&) override {}
    void reset() override { current_ = 0; }
    bool is_eof() override { return current_ >= 3; }
    void next() override { ++current_; }
    udb_record* get_item() override {
        if (is_eof()) {
            return nullptr;
        }
        row_[0].set_value(ole_variant(current_ * 10));
        return &row_;
    }

  private:
    int current_ = 0;
    udb_record row_;
};

class list_database : public udb_database {
  public:
    list_database(bool case_sensitive) : udb_database(u"db", 0, case_sensitive) {
        tables_ = {u"Orders", u"Customers", u"ORDERS"};
    }
    std::unique_ptr<udb_recordset> create_table(const std::u16string& table, const udb_schema&,
                                                const udb_indexes&) override {
        tables_.push_back(table);
        return std::make_unique<bare_recordset>(table, true);
    }
    std::unique_ptr<udb_recordset> get_table(const std::u16string&, std::int32_t) override {
        return std::make_unique<counting_recordset>();
    }
    std::unique_ptr<udb_recordset> get_query(const std::u16string& name, const std::u16string& sql,
                                             std::int32_t) override {
        return std::make_unique<bare_recordset>(name, sql, true);
    }
    bool test_query(const std::u16string&) override { return true; }
};

TEST(database_tables, compare_by_the_databases_rule) {
    trace_capture trace;
    list_database ignoring_case(false);
    EXPECT_TRUE(ignoring_case.is_table_exist(u"orders"));
    EXPECT_TRUE(trace.has_line("Compare with Orders"));
    EXPECT_TRUE(trace.has_line("table exists"));
    list_database exact(true);
    EXPECT_FALSE(exact.is_table_exist(u"orders"));
    EXPECT_TRUE(exact.is_table_exist(u"ORDERS"));
    EXPECT_TRUE(trace.has_line("table not found"));
}

TEST(database_tables, delete_the_first_match_only) {
    list_database database(false);
    EXPECT_TRUE(database.delete_tab(u"orders"));
    EXPECT_EQ(database.tables(), (std::vector<std::u16string>{u"Customers", u"ORDERS"}));
    EXPECT_TRUE(database.delete_tab(u"orders"));
    EXPECT_EQ(database.tables(), std::vector<std::u16string>{u"Customers"});
    try {
        database.delete_tab(u"orders");
        ADD_FAILURE() << "no exception";
    } catch (const tk_mail_assertion& e) {
        EXPECT_EQ(e.message(),
                  "Internal error: \ncode=" + tk_mail_assertion::location_code("udb_db", 44));
    }
    EXPECT_EQ(database.tables().size(), 1u);
}

TEST(recordsets, of_the_base_are_empty_and_know_queries) {
    list_database database(false);
    const auto query = database.get_query(u"Q", u"SELECT 1", udb_open_read);
    EXPECT_TRUE(query->is_query());
    EXPECT_TRUE(query->is_eof());
    EXPECT_EQ(query->get_item(), nullptr);
    const auto table = database.create_table(u"New", udb_schema(), udb_indexes());
    EXPECT_FALSE(table->is_query());
    EXPECT_EQ(table->record_count(), 0);
    EXPECT_TRUE(database.is_table_exist(u"new"));
}

TEST(recordsets, hand_out_each_row_until_the_next_get_item) {
    list_database database(false);
    const auto source = database.get_table(u"Numbers", udb_open_read);
    std::vector<std::string> seen;
    for (source->reset(); !source->is_eof(); source->next()) {
        const udb_record* row = source->get_item();
        ASSERT_NE(row, nullptr);
        seen.push_back(row->find_field(u"n").to_string());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "10", "20"}));
    EXPECT_EQ(source->get_item(), nullptr);
}

}  // namespace
