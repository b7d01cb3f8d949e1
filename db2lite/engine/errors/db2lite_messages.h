// Every DB2 message the engine and the driver raise, made in one place so that codes, states
// and texts stay as DB2 has them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors/db2lite_error.h"

// DB2's messages, in DB2's layout: "[db2lite] SQLnnnnN  text.  SQLSTATE=xxxxx". The state
// inside the text is DB2's own; the state of the diagnostic record is the one DB2's CLI
// reports to ODBC 3 applications (42S02 for an undefined table, 08001 for a refused
// connection...).
namespace db2lite_msg {

// Any SQL message: code, DB2 state for the text, ODBC state for the record, the text.
db2lite_error sql(std::int32_t sqlcode, std::string_view db2_state, std::string_view odbc_state,
                  std::string_view text);
// A call-level message ("CLInnnnE"), native error -99999 as DB2's CLI reports them.
db2lite_error cli(int number, std::string_view state, std::string_view text);

enum class object_kind { table, view, index, schema, column, other };

// Names as DB2 shows them in messages: "SCHEMA.NAME".
std::string qualified(std::string_view schema, std::string_view name);

db2lite_error syntax_error(std::string_view token, std::string_view following,
                           std::string_view expected);
db2lite_error invalid_character(std::string_view character, std::string_view following);
db2lite_error unterminated_string(std::string_view beginning);
db2lite_error invalid_hex_constant(std::string_view text);
db2lite_error invalid_numeric_literal(std::string_view text);
db2lite_error name_too_long(std::string_view name, int maximum);
// SQL0102N: a string constant longer than its context allows (a remark over 254 bytes).
db2lite_error string_constant_too_long(std::string_view beginning);
db2lite_error undefined_name(std::string_view name, object_kind kind);
db2lite_error column_not_valid(std::string_view name);
db2lite_error column_not_in_table(std::string_view column, std::string_view table);
db2lite_error ambiguous_column(std::string_view name);
db2lite_error object_exists(std::string_view name, object_kind kind);
db2lite_error duplicate_name(std::string_view name);
db2lite_error invalid_length_attribute(std::string_view data_item);
db2lite_error null_into_not_null(std::string_view column_token);
db2lite_error duplicate_key(int index_id, std::string_view table);
db2lite_error unique_index_on_duplicates();
db2lite_error host_variable_out_of_range(std::string_view state);
db2lite_error value_too_long(std::string_view value);
db2lite_error numeric_overflow();
db2lite_error numeric_out_of_column_range();
db2lite_error datetime_syntax();
db2lite_error datetime_out_of_range();
db2lite_error datetime_field_overflow();
db2lite_error invalid_character_in_cast(std::string_view function);
db2lite_error incompatible_assignment(std::string_view column);
db2lite_error invalid_text_encoding();
db2lite_error generated_always(std::string_view column);
db2lite_error nullable_key_column(std::string_view column);
db2lite_error lob_in_key(std::string_view column);
db2lite_error second_identity();
db2lite_error identity_exhausted();
db2lite_error invalid_default(std::string_view column, std::string_view table, int reason);
db2lite_error value_count_mismatch();
db2lite_error table_already_has_key(std::string_view table, std::string_view key_kind);
db2lite_error system_index_drop();
db2lite_error index_already_exists_warning(std::string_view index);
db2lite_error existing_index_used_warning(std::string_view index);
db2lite_error schema_not_empty(std::string_view schema, std::string_view object,
                               std::string_view object_type);
db2lite_error not_supported(std::string_view reason);
db2lite_error system_object(std::string_view operation);
db2lite_error function_not_found(std::string_view name);
db2lite_error wrong_object_type(std::string_view name, std::string_view actual,
                                std::string_view expected);
db2lite_error lock_timeout();
db2lite_error system_error(std::string_view reason);
db2lite_error disk_full();
db2lite_error database_not_started();
db2lite_error database_not_found(std::string_view alias);
db2lite_error security_failed();
db2lite_error read_only_target();
db2lite_error not_a_table(std::string_view name);
db2lite_error reserved_schema(std::string_view schema);
db2lite_error incompatible_column_alteration(std::string_view table, std::string_view column);
db2lite_error no_primary_key(std::string_view table);
db2lite_error not_authorized(std::string_view operation, std::string_view object);

// Call-level errors.
// DB2's authorization messages: SQL0551N (a privilege on an object), SQL0552N (an
// authority), SQL0554N (a grant to oneself), SQL0556N (a revoke of what is not held).
db2lite_error not_authorized_for(std::string_view authorization_id, std::string_view operation,
                                 std::string_view object);
db2lite_error no_authority(std::string_view authorization_id, std::string_view operation);
db2lite_error grant_to_self();
db2lite_error revoke_not_held(std::string_view authorization_id);
db2lite_error function_sequence_error();
db2lite_error invalid_argument_value();
db2lite_error invalid_string_length();
db2lite_error invalid_attribute();
db2lite_error invalid_attribute_value();
db2lite_error driver_not_capable();
db2lite_error invalid_column_number();
db2lite_error invalid_parameter_number();
db2lite_error program_type_out_of_range();
db2lite_error sql_type_out_of_range();
db2lite_error invalid_conversion();
db2lite_error invalid_cursor_state();
db2lite_error wrong_number_of_parameters();
db2lite_error data_truncated();
db2lite_error fractional_truncation();
db2lite_error indicator_required();
db2lite_error numeric_value_out_of_range();
db2lite_error invalid_character_value();
db2lite_error memory_allocation_failure();
db2lite_error connection_in_use();
db2lite_error connection_not_open();
db2lite_error invalid_transaction_operation();
db2lite_error attribute_changed_warning();

}  // namespace db2lite_msg
