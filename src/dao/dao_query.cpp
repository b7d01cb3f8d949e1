#include "dao/dao_query.h"

#include <limits>
#include <vector>

#include "dao/dao_decimal_text.h"
#include "dao/dao_exception.h"
#include "dao/dao_recordset.h"
#include "dao/sql/jet_sql_cursor.h"
#include "tk/tk_trace_log.h"

namespace {

// A query's rows, converted into the values a table's rows would have.
class dao_query_rows : public dao_row_source {
  public:
    explicit dao_query_rows(std::unique_ptr<jet_sql_cursor> cursor)
        : cursor_(std::move(cursor)), values_(cursor_->columns().size()) {
        fetch();
    }

    bool eof() const override { return eof_; }
    void move_first() override {
        cursor_->rewind();
        fetch();
    }
    void move_next() override { fetch(); }
    const ole_variant& value(std::size_t column) const override { return values_[column]; }
    void close() noexcept override {}

  private:
    void fetch() {
        eof_ = !cursor_->next();
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (eof_) {
                values_[i].clear();
            } else {
                convert(cursor_->value(i), cursor_->columns()[i].type, values_[i]);
            }
        }
    }

    static void convert(const jet_sql_value& value, jet_sql_type type, ole_variant& out) {
        switch (value.kind) {
            case jet_sql_value_kind::null:
                out.set_null();
                return;
            case jet_sql_value_kind::boolean:
                out = ole_variant(value.integer != 0);
                return;
            case jet_sql_value_kind::integer:
                switch (type) {
                    case jet_sql_byte:
                        out = ole_variant(static_cast<unsigned char>(value.integer));
                        return;
                    case jet_sql_integer:
                        out = ole_variant(static_cast<short>(value.integer));
                        return;
                    case jet_sql_long:
                        out = ole_variant(static_cast<int>(value.integer));
                        return;
                    default:
                        out = ole_variant(static_cast<long long>(value.integer));
                        return;
                }
            case jet_sql_value_kind::real:
                if (type == jet_sql_single) {
                    out = ole_variant(static_cast<float>(value.real));
                } else {
                    out = ole_variant(value.real);
                }
                return;
            case jet_sql_value_kind::currency:
                out = ole_variant(CY{value.integer});
                return;
            case jet_sql_value_kind::decimal: {
                const auto decimal = dao_decimal_from_text(value.text);
                if (decimal) {
                    out = ole_variant(*decimal);
                } else {
                    out.set_null();
                }
                return;
            }
            case jet_sql_value_kind::date:
                out = ole_variant::from_date_number(value.real);
                return;
            case jet_sql_value_kind::text:
                out.attach_wstring(value.text);
                return;
            case jet_sql_value_kind::binary:
                out = ole_variant(ole_byte_array(value.bytes.begin(), value.bytes.end()));
                return;
        }
    }

    std::unique_ptr<jet_sql_cursor> cursor_;
    std::vector<ole_variant> values_;
    bool eof_ = true;
};

std::vector<dao_column_description> describe(const std::vector<jet_sql_result_column>& columns) {
    std::vector<dao_column_description> described;
    described.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        dao_column_description column;
        column.name = columns[i].name;
        column.dao_type = columns[i].type;
        column.size = columns[i].size;
        column.precision = columns[i].precision;
        column.scale = columns[i].scale;
        column.source_column = i;
        described.push_back(std::move(column));
    }
    return described;
}

}  // namespace

dao_query_engine::dao_query_engine(const jet_database& database)
    : source_(database), session_(source_) {}

std::unique_ptr<dao_recordset> dao_query_engine::open(const std::u16string& name,
                                                      const std::u16string& sql) {
    // Opened before it is counted: the count wraps the text in a subquery, where an action
    // query or a crosstab would only be "a syntax error in the FROM clause".
    auto cursor = dao_call([&] { return session_.open(sql); });
    const std::int64_t count = dao_call([&] { return session_.count_rows(sql); });
    TK_TRACE(1, "Query rows: %lld", static_cast<long long>(count));
    const auto columns = describe(cursor->columns());
    auto rows = dao_call([&] { return std::make_unique<dao_query_rows>(std::move(cursor)); });
    const auto row_count = static_cast<std::int32_t>(
        std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
    return std::make_unique<dao_recordset>(name, sql, std::move(rows), columns, row_count);
}

bool dao_query_engine::test(const std::u16string& sql) noexcept {
    return session_.test(sql);
}
