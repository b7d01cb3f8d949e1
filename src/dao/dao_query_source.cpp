#include "dao/dao_query_source.h"

#include <string>

#include "dao/dao_decimal_text.h"
#include "dao/dao_saved_query.h"
#include "dao/jet/jet_database.h"
#include "dao/jet/jet_field.h"
#include "dao/jet/jet_recordset.h"
#include "dao/jet/jet_tabledef.h"
#include "ole/ole_date.h"
#include "tk/tk_exception.h"

namespace {

void put_value(const ole_variant& value, jet_sql_row_sink& sink, std::string& scratch) {
    switch (value.vartype()) {
        case VT_BOOL:
            sink.put_boolean(value.get_bool() != 0);
            break;
        case VT_UI1:
            sink.put_integer(value.get_ui1());
            break;
        case VT_I2:
            sink.put_integer(value.get_i2());
            break;
        case VT_I4:
            sink.put_integer(value.get_i4());
            break;
        case VT_I8:
            sink.put_integer(value.get_i8());
            break;
        case VT_R4:
            sink.put_real(value.get_r4());
            break;
        case VT_R8:
            sink.put_real(value.get_r8());
            break;
        case VT_CY:
            sink.put_currency(value.get_cy().int64);
            break;
        case VT_DECIMAL:
            dao_decimal_text(value.get_decimal(), scratch);
            sink.put_decimal(scratch);
            break;
        case VT_DATE: {
            double date = 0;
            if (ole_systemtime_to_date_number(value.calendar(), date)) {
                sink.put_date(date);
            } else {
                sink.put_null();
            }
            break;
        }
        case VT_BSTR:
            sink.put_text(value.get_wstring());
            break;
        case VT_UI1_ARRAY:
            sink.put_binary(value.get_array());
            break;
        default:
            sink.put_null();
            break;
    }
}

}  // namespace

const jet_sql_table_info* dao_query_source::find_table(std::u16string_view name) {
    const jet_tabledef* tabledef = database_.find_tabledef(name);
    if (tabledef == nullptr || tabledef->is_linked()) {
        return nullptr;
    }
    auto& described = tables_[tabledef];
    if (!described) {
        described = std::make_unique<described_table>();
        described->tabledef = tabledef;
        described->info.name = tabledef->name();
        const auto& fields = tabledef->fields();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const jet_field& field = fields[i];
            if (field.type() == jet_dao_type::attachment) {
                continue;
            }
            jet_sql_source_column column;
            column.name = field.name();
            column.type = static_cast<jet_sql_type>(field.type());
            column.size = field.size();
            column.precision = field.precision();
            column.scale = field.scale();
            described->info.columns.push_back(std::move(column));
            described->fields.push_back(i);
        }
        by_info_[&described->info] = described.get();
    }
    return &described->info;
}

void dao_query_source::read_rows(const jet_sql_table_info& table, std::span<const int> columns,
                                 jet_sql_row_sink& sink) {
    const auto found = by_info_.find(&table);
    if (found == by_info_.end()) {
        throw tk_mail_assertion("dao_query_source", __LINE__);
    }
    const described_table& described = *found->second;
    std::vector<std::size_t> fields;
    fields.reserve(columns.size());
    for (const int column : columns) {
        fields.push_back(described.fields.at(static_cast<std::size_t>(column)));
    }
    auto rows = database_.open_recordset(described.tabledef->name());
    std::string scratch;
    while (!rows->eof()) {
        for (const std::size_t field : fields) {
            put_value(rows->value(field), sink, scratch);
        }
        sink.end_row();
        rows->move_next();
    }
}

std::optional<std::u16string> dao_query_source::find_saved_query(std::u16string_view name) {
    const jet_querydef* query = database_.find_querydef(name);
    if (query == nullptr) {
        return std::nullopt;
    }
    return dao_saved_query_text(*query);
}
