#include "dao/dao_recordset.h"

#include <algorithm>

#include "dao/dao_default_value.h"
#include "dao/dao_exception.h"
#include "dao/dao_types.h"
#include "dao/jet/jet_field.h"
#include "dao/jet/jet_recordset.h"
#include "dao/jet/jet_tabledef.h"
#include "tk/tk_trace_log.h"

namespace {

constexpr std::int32_t no_current_record = 3021;

// A table's rows through the engine's cursor.
class dao_table_rows : public dao_row_source {
  public:
    explicit dao_table_rows(std::unique_ptr<jet_recordset> rows) : rows_(std::move(rows)) {}

    bool eof() const override { return rows_->eof(); }
    void move_first() override { rows_->move_first(); }
    void move_next() override { rows_->move_next(); }
    const ole_variant& value(std::size_t column) const override { return rows_->value(column); }
    void close() noexcept override { rows_->close(); }

  private:
    std::unique_ptr<jet_recordset> rows_;
};

}  // namespace

std::vector<dao_column_description> dao_table_columns(const jet_tabledef& table) {
    const std::vector<jet_field>& fields =
        dao_call([&]() -> decltype(auto) { return table.fields(); });
    std::vector<dao_column_description> columns;
    columns.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const jet_field& field = fields[i];
        if (field.type() == jet_dao_type::attachment) {
            TK_WTRACE(3, u"Column '%s' of '%s' is an attachment or multi-value column: skipped",
                      field.name().c_str(), table.name().c_str());
            continue;
        }
        dao_column_description column;
        column.name = field.name();
        column.dao_type = field.type();
        column.size = field.size();
        column.required = field.required();
        column.auto_increment = (field.attributes() & jet_field_attribute::auto_increment) != 0;
        column.default_text = field.default_value();
        column.precision = field.precision();
        column.scale = field.scale();
        column.source_column = i;
        columns.push_back(std::move(column));
    }
    return columns;
}

dao_recordset::dao_recordset(const std::u16string& name, std::unique_ptr<jet_recordset> rows,
                             const jet_tabledef& table, bool append_only)
    : udb_recordset(name, true), append_only_(append_only) {
    TK_WTRACE(2, u"dao_recordset::dao_recordset(%s)", name.c_str());
    if (!rows) {
        throw tk_mail_assertion("dao_recs", __LINE__);
    }
    rows_ = std::make_unique<dao_table_rows>(std::move(rows));
    record_count_ = dao_call([&] { return table.record_count(); });
    TK_TRACE(2, "Got records count: %d", record_count_);
    init_schema(dao_table_columns(table));
    init_indexes(table);
    eof_ = append_only_ || rows_->eof();
}

dao_recordset::dao_recordset(const std::u16string& name, const std::u16string& sql,
                             std::unique_ptr<dao_row_source> rows,
                             const std::vector<dao_column_description>& columns,
                             std::int32_t row_count)
    : udb_recordset(name, sql, true), rows_(std::move(rows)) {
    TK_WTRACE(2, u"dao_recordset::dao_recordset(%s)", name.c_str());
    if (!rows_) {
        throw tk_mail_assertion("dao_recs", __LINE__);
    }
    record_count_ = row_count;
    TK_TRACE(2, "Got records count: %d", record_count_);
    init_schema(columns);
    eof_ = rows_->eof();
}

dao_recordset::~dao_recordset() {
    TK_TRACE(1, "dao_recordset::dtor");
    record_.clear();
    if (rows_) {
        rows_->close();
    }
}

void dao_recordset::init_schema(const std::vector<dao_column_description>& columns) {
    TK_TRACE(2, "dao_recordset::init_schema");
    record_.reserve(columns.size());
    int number = 0;
    for (const dao_column_description& column : columns) {
        TK_WTRACE(2, u"Field #%d: DAO type=%d, default value=%s", number++,
                  static_cast<int>(column.dao_type), column.default_text.c_str());
        ole_variant default_value = dao_parse_default_value(column.default_text, column.dao_type);
        auto name = std::make_shared<const std::u16string>(column.name);
        const auto size = static_cast<std::uint32_t>(column.size);
        schema_.add(std::make_unique<t_ftd>(
            size, column.name, dao_vartype_of(column.dao_type), column.required,
            column.auto_increment, std::move(default_value),
            dao_type_detail(column.dao_type, column.precision, column.scale)));
        record_.add_field(std::make_unique<dao_field>(std::move(name), size, column.required,
                                                      column.auto_increment, column.dao_type));
        sources_.push_back(column.source_column);
    }
    TK_TRACE(2, "End of dao_recordset::init_schema");
}

void dao_recordset::init_indexes(const jet_tabledef& table) {
    TK_TRACE(2, "dao_recordset::init_indexes");
    const std::vector<jet_index>& indexes =
        dao_call([&]() -> decltype(auto) { return table.indexes(); });
    TK_TRACE(1, "Got %d indexes", static_cast<int>(indexes.size()));
    for (const jet_index& index : indexes) {
        udb_name_list fields;
        fields.reserve(index.fields.size());
        for (const jet_index_field& field : index.fields) {
            TK_WTRACE(1, u"got index field: %s", field.name.c_str());
            fields.push_back(field.name);
        }
        // Access keeps an index on every attachment and multi-value column; those columns
        // are not converted, so neither are their indexes.
        const auto converted = [&](const std::u16string& field) {
            return schema_.has_field(field);
        };
        if (!std::all_of(fields.begin(), fields.end(), converted)) {
            TK_WTRACE(3, u"Index '%s' is on a column that is not converted: skipped",
                      index.name.c_str());
            continue;
        }
        indexes_.add(udb_index(index.name, index.unique, index.primary, std::move(fields)));
    }
    TK_TRACE(2, "End of dao_recordset::init_indexes");
}

void dao_recordset::append_record(const udb_record&) {
    // The Access side is only read.
    throw tk_mail_assertion("dao_recs", __LINE__);
}

udb_record* dao_recordset::get_item() {
    if (eof_) {
        dao_raise(no_current_record, "No current record.");
    }
    record_.refill(
        [this](std::size_t i) -> const ole_variant& { return rows_->value(sources_[i]); });
    return &record_;
}

bool dao_recordset::is_eof() {
    return eof_;
}

void dao_recordset::next() {
    if (append_only_) {
        return;
    }
    dao_call([this] { rows_->move_next(); });
    eof_ = rows_->eof();
}

void dao_recordset::reset() {
    if (append_only_) {
        return;
    }
    dao_call([this] { rows_->move_first(); });
    eof_ = rows_->eof();
}
