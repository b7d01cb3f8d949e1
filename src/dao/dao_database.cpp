#include "dao/dao_database.h"

#include "dao/dao_engine.h"
#include "dao/dao_exception.h"
#include "dao/dao_query.h"
#include "dao/dao_recordset.h"
#include "dao/dao_relationships.h"
#include "dao/dao_saved_query.h"
#include "dao/jet/jet_database.h"
#include "dao/jet/jet_recordset.h"
#include "dao/jet/jet_tabledef.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::uint32_t linked_attribute = 0x40000000u;
constexpr std::uint32_t system_attributes = 0x80000002u;

std::vector<dao_relationship_row> read_relationship_rows(const jet_database& database) {
    std::vector<dao_relationship_row> rows;
    for (jet_relation_row& row : database.relation_rows()) {
        rows.push_back({std::move(row.relationship), std::move(row.column), std::move(row.object),
                        std::move(row.referenced_object), std::move(row.referenced_column)});
    }
    return rows;
}

}  // namespace

std::u16string dao_select_all_text(const std::u16string& table) {
    std::u16string sql = u"SELECT * FROM [";
    for (const char16_t c : table) {
        sql.push_back(c);
        if (c == u']') {
            sql.push_back(u']');
        }
    }
    sql.push_back(u']');
    return sql;
}

dao_database::dao_database(const std::u16string& path, std::unique_ptr<jet_database> database,
                           std::int32_t mode)
    : udb_database(path, mode, false), database_(std::move(database)) {
    TK_WTRACE(2, u"dao_database::dao_database( %s )", path.c_str());
    if (!database_) {
        throw tk_mail_assertion("dao_db", __LINE__);
    }
    list_tables();
    if ((mode & (dao_engine::mode_no_relationships | dao_engine::mode_no_relationships_2)) == 0) {
        init_fkeys();
    }
}

dao_database::~dao_database() {
    TK_TRACE(2, "dao_database::~dao_database");
    queries_.reset();
    database_->close();
}

void dao_database::list_tables() {
    for (const auto& table : database_->tabledefs()) {
        const std::u16string& name = table->name();
        const std::uint32_t attributes = table->attributes();
        if ((attributes & linked_attribute) != 0) {
            TK_WTRACE(2, u"Skip linked table '%s'", name.c_str());
        } else if ((attributes & system_attributes) != 0) {
            TK_WTRACE(2, u"Skip system table '%s'", name.c_str());
        } else {
            TK_WTRACE(2, u"Got table: '%s'", name.c_str());
            tables_.push_back(name);
        }
    }
}

void dao_database::init_fkeys() {
    TK_TRACE(2, "dao_database::init_fkeys");
    dao_add_relationships(dao_call([this] { return read_relationship_rows(*database_); }),
                          relationships_);
}

dao_query_engine& dao_database::queries() {
    if (!queries_) {
        queries_ = dao_call([this] { return std::make_unique<dao_query_engine>(*database_); });
    }
    return *queries_;
}

std::unique_ptr<udb_recordset> dao_database::create_table(const std::u16string&, const udb_schema&,
                                                          const udb_indexes&) {
    // The Access side is only read.
    throw tk_mail_assertion("dao_db", __LINE__);
}

std::unique_ptr<udb_recordset> dao_database::get_table(const std::u16string& table,
                                                       std::int32_t flags) {
    TK_WTRACE(2, u"dao_database::get_table(%s, %d)", table.c_str(), static_cast<int>(flags));
    if (!is_table_exist(table)) {
        throw tk_mail_assertion("dao_db", __LINE__);
    }
    TK_WTRACE(1, u"%s", dao_select_all_text(table).c_str());
    const jet_tabledef& tabledef =
        dao_call([&]() -> const jet_tabledef& { return database_->tabledef(table); });
    TK_TRACE(1, "Right after tdfs->getItem");
    if ((tabledef.attributes() & (linked_attribute | system_attributes)) != 0) {
        return nullptr;
    }
    auto rows = dao_call([&] { return database_->open_recordset(tabledef.name()); });
    return std::make_unique<dao_recordset>(tabledef.name(), std::move(rows), tabledef,
                                           (flags & udb_open_read) == 0);
}

std::unique_ptr<udb_recordset> dao_database::get_query(const std::u16string& name,
                                                       const std::u16string& sql,
                                                       std::int32_t flags) {
    TK_WTRACE(2, u"dao_database::get_query(%s, %d)", name.c_str(), static_cast<int>(flags));
    return queries().open(name, sql);
}

bool dao_database::test_query(const std::u16string& sql) {
    TK_WTRACE(2, u"dao_database::test_query(%s)", sql.c_str());
    try {
        return queries().test(sql);
    } catch (...) {
        return false;
    }
}

std::vector<std::pair<std::u16string, std::u16string>> dao_database::stored_queries() {
    TK_TRACE(2, "dao_database::stored_queries");
    std::vector<std::pair<std::u16string, std::u16string>> listed;
    for (const auto& query : dao_call([this]() -> const auto& { return database_->querydefs(); })) {
        // A query whose names are not all fields asks for their values, as a declared
        // parameter does: no table can be made of it.
        if (dao_saved_query_listed(query) && queries().translates(query.sql)) {
            listed.emplace_back(query.name, query.sql);
        } else {
            TK_WTRACE(2, u"Skip saved query '%s'", query.name.c_str());
        }
    }
    return listed;
}

std::vector<std::pair<std::u16string, std::int32_t>> dao_database::table_row_counts() {
    std::vector<std::pair<std::u16string, std::int32_t>> counts;
    for (const std::u16string& name : tables()) {
        counts.emplace_back(name,
                            dao_call([&] { return database_->tabledef(name).record_count(); }));
    }
    return counts;
}

std::vector<std::pair<std::u16string, std::string>> dao_database::saved_query_kinds() {
    std::vector<std::pair<std::u16string, std::string>> kinds;
    for (const auto& query : dao_call([this]() -> const auto& { return database_->querydefs(); })) {
        kinds.emplace_back(query.name, dao_saved_query_kind(query));
    }
    return kinds;
}

std::optional<std::u16string> dao_database::linked_table_source(const std::u16string& name) {
    const jet_tabledef* table = dao_call([&] { return database_->find_tabledef(name); });
    if (table == nullptr || !table->is_linked()) {
        return std::nullopt;
    }
    constexpr std::u16string_view database_key = u";DATABASE=";
    const std::u16string& connect = table->connect();
    const std::u16string::size_type database = connect.find(database_key);
    if ((table->attributes() & jet_table_attribute::linked) != 0 &&
        database != std::u16string::npos) {
        return u"table '" + table->source_table_name() + u"' of the Access file '" +
               connect.substr(database + database_key.size()) + u"'";
    }
    return u"table '" + table->source_table_name() + u"' of another database, reached through ODBC";
}

bool dao_database::is_stored_query(const std::u16string& name) {
    return dao_call([&] { return database_->find_querydef(name) != nullptr; });
}

std::unique_ptr<udb_recordset> dao_database::get_stored_query(const std::u16string& name,
                                                              std::int32_t flags) {
    TK_WTRACE(2, u"dao_database::get_stored_query(%s, %d)", name.c_str(), static_cast<int>(flags));
    const jet_querydef* query = dao_call([&] { return database_->find_querydef(name); });
    if (query == nullptr) {
        throw tk_mail_assertion("dao_db", __LINE__);
    }
    const std::u16string& sql =
        dao_call([&]() -> const auto& { return dao_saved_query_text(*query); });
    return get_query(query->name, sql, flags);
}
