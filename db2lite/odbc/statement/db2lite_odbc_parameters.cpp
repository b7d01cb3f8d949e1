// Reading bound parameters and data sent at execution into source values.
#include "odbc/statement/db2lite_odbc_parameters.h"

#include <cstring>

#include "engine/errors/db2lite_messages.h"
#include "odbc/convert/db2lite_odbc_binding.h"
#include "odbc/convert/db2lite_odbc_types.h"

namespace db2lite_odbc_params {

SQLSMALLINT default_c_type_for(SQLSMALLINT sql_type) {
    switch (sql_type) {
        case SQL_SMALLINT:
            return SQL_C_SSHORT;
        case SQL_INTEGER:
            return SQL_C_SLONG;
        case SQL_BIGINT:
            return SQL_C_SBIGINT;
        case SQL_REAL:
            return SQL_C_FLOAT;
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return SQL_C_DOUBLE;
        case SQL_BIT:
        case db2lite_odbc_types::sql_boolean:
            return SQL_C_BIT;
        case SQL_TINYINT:
            return SQL_C_STINYINT;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return SQL_C_TYPE_DATE;
        case SQL_TYPE_TIME:
        case SQL_TIME:
            return SQL_C_TYPE_TIME;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return SQL_C_TYPE_TIMESTAMP;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
        case db2lite_odbc_types::sql_blob:
            return SQL_C_BINARY;
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
        case db2lite_odbc_types::sql_graphic:
        case db2lite_odbc_types::sql_vargraphic:
        case db2lite_odbc_types::sql_dbclob:
            return SQL_C_WCHAR;
        default:
            return SQL_C_CHAR;
    }
}

bool is_data_at_execution(SQLLEN indicator) {
    return indicator == SQL_DATA_AT_EXEC || indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET;
}

namespace {

bool is_binary_sql_type(SQLSMALLINT sql_type) {
    return sql_type == SQL_BINARY || sql_type == SQL_VARBINARY || sql_type == SQL_LONGVARBINARY ||
           sql_type == db2lite_odbc_types::sql_blob;
}

template <typename T>
T read(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// SQL_NUMERIC_STRUCT: a little-endian 128-bit magnitude, a sign and a scale.
void numeric_text(const SQL_NUMERIC_STRUCT& n, std::string& out) {
    unsigned __int128 magnitude = 0;
    for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i) {
        magnitude = (magnitude << 8) | n.val[i];
    }
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    const int scale = n.scale;  // SQLSCHAR: negative scales multiply by powers of ten
    if (scale > 0) {
        while (static_cast<int>(digits.size()) <= scale) {
            digits.insert(digits.begin(), '0');
        }
        digits.insert(digits.end() - scale, '.');
    } else if (scale < 0) {
        digits.append(static_cast<std::size_t>(-scale), '0');
    }
    out = (n.sign == 0 ? "-" : "") + digits;
}

}  // namespace

char* value_address(const db2lite_odbc_statement& stmt, const db2lite_param_binding& binding,
                    std::size_t row) {
    return db2lite_odbc_binding::value_address(binding.value, binding.c_type, binding.buffer_length,
                                               stmt.param_bind_type, stmt.param_bind_offset, row);
}

SQLLEN* indicator_address(const db2lite_odbc_statement& stmt, const db2lite_param_binding& binding,
                          std::size_t row) {
    return db2lite_odbc_binding::indicator_address(binding.indicator, stmt.param_bind_type,
                                                   stmt.param_bind_offset, row);
}

void to_source(const db2lite_param_binding& binding, const void* data, SQLLEN length,
               db2lite_source_value& out, std::string& scratch) {
    using vk = db2lite_source_value::kind_t;
    out = db2lite_source_value{};
    out.host_variable = true;
    out.binary_parameter = is_binary_sql_type(binding.sql_type);
    if (data == nullptr) {
        throw db2lite_msg::invalid_argument_value();
    }
    switch (binding.c_type) {
        case SQL_C_WCHAR: {
            const auto* units = static_cast<const char16_t*>(data);
            std::size_t n = 0;
            if (length == SQL_NTS) {
                const std::size_t limit = binding.buffer_length > 0
                                              ? static_cast<std::size_t>(binding.buffer_length) / 2
                                              : SIZE_MAX;
                while (n < limit && units[n] != 0) {
                    ++n;
                }
            } else if (length < 0) {
                throw db2lite_msg::invalid_string_length();
            } else {
                n = static_cast<std::size_t>(length) / 2;
            }
            out.kind = vk::text16;
            out.data = units;
            out.size = n;
            return;
        }
        case SQL_C_CHAR:
        case SQL_C_BINARY: {
            const auto* bytes = static_cast<const char*>(data);
            std::size_t n = 0;
            if (length == SQL_NTS && binding.c_type == SQL_C_CHAR) {
                const std::size_t limit = binding.buffer_length > 0
                                              ? static_cast<std::size_t>(binding.buffer_length)
                                              : SIZE_MAX;
                while (n < limit && bytes[n] != 0) {
                    ++n;
                }
            } else if (length < 0) {
                throw db2lite_msg::invalid_string_length();
            } else {
                n = static_cast<std::size_t>(length);
            }
            out.kind = binding.c_type == SQL_C_CHAR ? vk::text : vk::binary;
            out.data = bytes;
            out.size = n;
            return;
        }
        case SQL_C_SLONG:
        case SQL_C_LONG:
            out.kind = vk::integer;
            out.integer = read<SQLINTEGER>(data);
            return;
        case SQL_C_ULONG:
            out.kind = vk::integer;
            out.integer = read<SQLUINTEGER>(data);
            return;
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            out.kind = vk::integer;
            out.integer = read<SQLSMALLINT>(data);
            return;
        case SQL_C_USHORT:
            out.kind = vk::integer;
            out.integer = read<SQLUSMALLINT>(data);
            return;
        case SQL_C_STINYINT:
        case SQL_C_TINYINT: {
            const SQLSCHAR tiny = read<SQLSCHAR>(data);
            out.kind = vk::integer;
            out.integer = tiny;
            return;
        }
        case SQL_C_UTINYINT:
            out.kind = vk::integer;
            out.integer = read<SQLCHAR>(data);
            return;
        case SQL_C_BIT: {
            const SQLCHAR bit = read<SQLCHAR>(data);
            if (bit > 1) {
                throw db2lite_msg::numeric_value_out_of_range();
            }
            out.kind = vk::integer;
            out.integer = bit;
            return;
        }
        case SQL_C_SBIGINT:
            out.kind = vk::integer;
            out.integer = read<SQLBIGINT>(data);
            return;
        case SQL_C_UBIGINT:
            out.kind = vk::unsigned_integer;
            out.unsigned_integer = read<SQLUBIGINT>(data);
            return;
        case SQL_C_FLOAT:
            out.kind = vk::real;
            out.real = read<SQLREAL>(data);
            return;
        case SQL_C_DOUBLE:
            out.kind = vk::real;
            out.real = read<SQLDOUBLE>(data);
            return;
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE: {
            const auto d = read<SQL_DATE_STRUCT>(data);
            out.kind = vk::date;
            out.datetime.year = d.year;
            out.datetime.month = d.month;
            out.datetime.day = d.day;
            return;
        }
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME: {
            const auto t = read<SQL_TIME_STRUCT>(data);
            out.kind = vk::time;
            out.datetime.hour = t.hour;
            out.datetime.minute = t.minute;
            out.datetime.second = t.second;
            return;
        }
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_TIMESTAMP: {
            const auto ts = read<SQL_TIMESTAMP_STRUCT>(data);
            if (ts.fraction > 999999999u) {
                throw db2lite_msg::datetime_field_overflow();
            }
            out.kind = vk::timestamp;
            out.datetime.year = ts.year;
            out.datetime.month = ts.month;
            out.datetime.day = ts.day;
            out.datetime.hour = ts.hour;
            out.datetime.minute = ts.minute;
            out.datetime.second = ts.second;
            out.datetime.picoseconds = static_cast<std::uint64_t>(ts.fraction) * 1000u;
            return;
        }
        case SQL_C_NUMERIC:
            numeric_text(read<SQL_NUMERIC_STRUCT>(data), scratch);
            out.kind = vk::number_text;
            out.data = scratch.data();
            out.size = scratch.size();
            return;
        default:
            throw db2lite_msg::program_type_out_of_range();
    }
}

}  // namespace db2lite_odbc_params

db2lite_odbc_parameters::db2lite_odbc_parameters(db2lite_odbc_statement& stmt, int count)
    : stmt_(stmt), scratch_(static_cast<std::size_t>(count)), count_(count) {
    if (!stmt.pending.empty()) {
        pending_of_.assign(stmt.paramset_size * static_cast<std::size_t>(count), -1);
        for (std::size_t k = 0; k < stmt.pending.size(); ++k) {
            const auto& p = stmt.pending[k];
            pending_of_[p.row * static_cast<std::size_t>(count) +
                        static_cast<std::size_t>(p.parameter)] = static_cast<int>(k);
        }
    }
}

std::size_t db2lite_odbc_parameters::rows() const {
    return stmt_.paramset_size;
}

bool db2lite_odbc_parameters::ignored(std::size_t row) const {
    return stmt_.param_operation != nullptr && stmt_.param_operation[row] == SQL_PARAM_IGNORE;
}

void db2lite_odbc_parameters::get(std::size_t row, int index, db2lite_source_value& out) {
    using db2lite_odbc_params::indicator_address;
    using db2lite_odbc_params::value_address;
    if (index < 0 || index >= count_ || static_cast<std::size_t>(index) >= stmt_.params.size() ||
        !stmt_.params[static_cast<std::size_t>(index)].bound) {
        throw db2lite_msg::wrong_number_of_parameters();
    }
    const db2lite_param_binding& binding = stmt_.params[static_cast<std::size_t>(index)];
    const SQLLEN* indicator = indicator_address(stmt_, binding, row);
    const SQLLEN length = indicator != nullptr ? *indicator : SQL_NTS;
    std::string& scratch = scratch_[static_cast<std::size_t>(index)];
    if (length == SQL_NULL_DATA) {
        out = db2lite_source_value{};
        out.host_variable = true;
        return;
    }
    if (length == SQL_DEFAULT_PARAM || length == SQL_COLUMN_IGNORE) {
        out = db2lite_source_value{};
        out.kind = db2lite_source_value::kind_t::default_keyword;
        out.host_variable = true;
        return;
    }
    if (db2lite_odbc_params::is_data_at_execution(length)) {
        const int at = pending_of_.empty() ? -1
                                           : pending_of_[row * static_cast<std::size_t>(count_) +
                                                         static_cast<std::size_t>(index)];
        if (at < 0) {
            throw db2lite_msg::function_sequence_error();
        }
        const db2lite_pending_value& pending = stmt_.pending[static_cast<std::size_t>(at)];
        if (pending.is_null) {
            out = db2lite_source_value{};
            out.host_variable = true;
            return;
        }
        db2lite_odbc_params::to_source(binding, pending.bytes.data(),
                                       static_cast<SQLLEN>(pending.bytes.size()), out, scratch);
        return;
    }
    db2lite_odbc_params::to_source(binding, value_address(stmt_, binding, row), length, out,
                                   scratch);
}
