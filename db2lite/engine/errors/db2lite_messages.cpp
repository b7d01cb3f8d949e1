// The texts of DB2's messages, word for word where clients may read them, with their
// SQLCODEs and states.
#include "engine/errors/db2lite_messages.h"

#include <cstdio>

namespace db2lite_msg {

namespace {

constexpr std::string_view prefix = "[db2lite] ";

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

const char* object_type_name(object_kind kind) {
    switch (kind) {
        case object_kind::table:
            return "TABLE";
        case object_kind::view:
            return "VIEW";
        case object_kind::index:
            return "INDEX";
        case object_kind::schema:
            return "SCHEMA";
        case object_kind::column:
            return "COLUMN";
        case object_kind::other:
            break;
    }
    return "OBJECT";
}

// DB2's layout: the prefix, the message code, two blanks, the text, two blanks, the state.
std::string layout(const char* code, std::string_view text, std::string_view state) {
    std::string message;
    message.reserve(prefix.size() + text.size() + 32);
    message += prefix;
    message += code;
    message += "  ";
    message += text;
    message += "  SQLSTATE=";
    message += state;
    return message;
}

// The ODBC state of an error about a table or view, an index, or another object.
const char* state_by_kind(object_kind kind, const char* table_state, const char* index_state,
                          const char* other_state) {
    if (kind == object_kind::table || kind == object_kind::view) {
        return table_state;
    }
    return kind == object_kind::index ? index_state : other_state;
}

}  // namespace

db2lite_error sql(std::int32_t sqlcode, std::string_view db2_state, std::string_view odbc_state,
                  std::string_view text) {
    char code[16];
    const std::int32_t magnitude = sqlcode < 0 ? -sqlcode : sqlcode;
    std::snprintf(code, sizeof code, "SQL%04d%c", static_cast<int>(magnitude),
                  sqlcode < 0 ? 'N' : 'W');
    return db2lite_error(sqlcode, std::string(odbc_state), layout(code, text, db2_state));
}

db2lite_error cli(int number, std::string_view state, std::string_view text) {
    char code[16];
    const bool warning = state.compare(0, 2, "01") == 0;
    std::snprintf(code, sizeof code, "CLI%04d%c", number, warning ? 'W' : 'E');
    return db2lite_error(-99999, std::string(state), layout(code, text, state));
}

std::string qualified(std::string_view schema, std::string_view name) {
    std::string out(schema);
    out += '.';
    out += name;
    return out;
}

db2lite_error syntax_error(std::string_view token, std::string_view following,
                           std::string_view expected) {
    std::string text = "An unexpected token " + quoted(token) + " was found following " +
                       quoted(following) + ".  Expected tokens may include:  " + quoted(expected) +
                       ".";
    return sql(-104, "42601", "42000", text);
}

db2lite_error invalid_character(std::string_view character, std::string_view following) {
    return sql(-7, "42601", "42000",
               "The character " + quoted(character) + " following " + quoted(following) +
                   " is not valid.");
}

db2lite_error unterminated_string(std::string_view beginning) {
    return sql(-10, "42603", "42000",
               "The string constant beginning with " + quoted(beginning) +
                   " does not have an ending string delimiter.");
}

db2lite_error invalid_hex_constant(std::string_view text) {
    return sql(-110, "42606", "42000", quoted(text) + " is an invalid hexadecimal constant.");
}

db2lite_error invalid_numeric_literal(std::string_view text) {
    return sql(-103, "42604", "42000", "The numeric literal " + quoted(text) + " is not valid.");
}

db2lite_error name_too_long(std::string_view name, int maximum) {
    return sql(-107, "42622", "42000",
               "The name " + quoted(name) + " is too long.  The maximum length is " +
                   quoted(std::to_string(maximum)) + ".");
}

db2lite_error string_constant_too_long(std::string_view beginning) {
    return sql(-102, "54002", "54002",
               "The string constant beginning with " + quoted(beginning) + " is too long.");
}

db2lite_error undefined_name(std::string_view name, object_kind kind) {
    return sql(-204, "42704", state_by_kind(kind, "42S02", "42S12", "42704"),
               quoted(name) + " is an undefined name.");
}

db2lite_error column_not_valid(std::string_view name) {
    return sql(-206, "42703", "42S22",
               quoted(name) + " is not valid in the context where it is used.");
}

db2lite_error column_not_in_table(std::string_view column, std::string_view table) {
    return sql(-205, "42703", "42S22",
               "Column, attribute, or period " + quoted(column) + " is not defined in " +
                   quoted(table) + ".");
}

db2lite_error ambiguous_column(std::string_view name) {
    return sql(-203, "42702", "42000", "A reference to column " + quoted(name) + " is ambiguous.");
}

db2lite_error object_exists(std::string_view name, object_kind kind) {
    return sql(-601, "42710", state_by_kind(kind, "42S01", "42S11", "42710"),
               "The name of the object to be created is identical to the existing name " +
                   quoted(name) + " of type " + quoted(object_type_name(kind)) + ".");
}

db2lite_error duplicate_name(std::string_view name) {
    return sql(-612, "42711", "42S21", quoted(name) + " is a duplicate name.");
}

db2lite_error invalid_length_attribute(std::string_view data_item) {
    return sql(-604, "42611", "42000",
               "The length, precision, or scale attribute for column, distinct type, "
               "structured type, array type, attribute of structured type, routine, cast "
               "target type, type mapping, or global variable " +
                   quoted(data_item) + " is not valid.");
}

db2lite_error null_into_not_null(std::string_view column_token) {
    return sql(-407, "23502", "23502",
               "Assignment of a NULL value to a NOT NULL column " + quoted(column_token) +
                   " is not allowed.");
}

db2lite_error duplicate_key(int index_id, std::string_view table) {
    return sql(-803, "23505", "23505",
               "One or more values in the INSERT statement, UPDATE statement, or foreign key "
               "update caused by a DELETE statement are not valid because the primary key, "
               "unique constraint or unique index identified by " +
                   quoted(std::to_string(index_id)) + " constrains table " + quoted(table) +
                   " from having duplicate values for the index key.");
}

db2lite_error unique_index_on_duplicates() {
    return sql(-603, "23515", "23515",
               "A unique index cannot be created because the table contains data that would "
               "result in duplicate index entries.");
}

db2lite_error host_variable_out_of_range(std::string_view state) {
    return sql(-302, state, state,
               "The value of a host variable in the EXECUTE or OPEN statement is out of range "
               "for its corresponding use.");
}

db2lite_error value_too_long(std::string_view value) {
    return sql(-433, "22001", "22001", "Value " + quoted(value) + " is too long.");
}

db2lite_error numeric_overflow() {
    return sql(-413, "22003", "22003", "Overflow occurred during numeric data type conversion.");
}

db2lite_error numeric_out_of_column_range() {
    return sql(-406, "22003", "22003",
               "A calculated or derived numeric value is not within the range of its object "
               "column.");
}

db2lite_error datetime_syntax() {
    return sql(-180, "22007", "22007",
               "The syntax of the string representation of a datetime value is incorrect.");
}

db2lite_error datetime_out_of_range() {
    return sql(-181, "22007", "22007",
               "The string representation of a datetime value is out of range.");
}

db2lite_error datetime_field_overflow() {
    return cli(114, "22008", "Datetime field overflow.");
}

db2lite_error invalid_character_in_cast(std::string_view function) {
    return sql(-420, "22018", "22018",
               "Invalid character found in a character string argument of the function " +
                   quoted(function) + ".");
}

db2lite_error incompatible_assignment(std::string_view column) {
    return sql(-408, "42821", "42000",
               "A value is not compatible with the data type of its assignment target. Target "
               "name is " +
                   quoted(column) + ".");
}

db2lite_error invalid_text_encoding() {
    return host_variable_out_of_range("22021");
}

db2lite_error generated_always(std::string_view column) {
    return sql(-798, "428C9", "428C9",
               "A value cannot be specified for column " + quoted(column) +
                   " which is defined as GENERATED ALWAYS.");
}

db2lite_error nullable_key_column(std::string_view column) {
    return sql(-542, "42831", "42000",
               "The column named " + quoted(column) +
                   " cannot be a column of a primary key or unique key constraint because it "
                   "can contain null values.");
}

db2lite_error lob_in_key(std::string_view column) {
    return sql(-350, "42962", "42000",
               "Column " + quoted(column) +
                   " was implicitly or explicitly referenced in a context in which it is not "
                   "supported.");
}

db2lite_error second_identity() {
    return sql(-372, "428C1", "428C1",
               "A column with data type or attribute ROWID, IDENTITY, security label, or row "
               "change timestamp can only be specified once for a table.");
}

db2lite_error identity_exhausted() {
    return sql(-359, "23522", "23522",
               "The range of values for the identity column or sequence is exhausted.");
}

db2lite_error invalid_default(std::string_view column, std::string_view table, int reason) {
    return sql(-574, "42894", "42000",
               "DEFAULT value or IDENTITY attribute value is not valid for column " +
                   quoted(column) + " in table " + quoted(table) +
                   ".  Reason code: " + quoted(std::to_string(reason)) + ".");
}

db2lite_error value_count_mismatch() {
    return sql(-117, "42802", "21S01",
               "The number of values assigned is not the same as the number of specified or "
               "implied columns or variables.");
}

db2lite_error table_already_has_key(std::string_view table, std::string_view key_kind) {
    return sql(-624, "42889", "42000",
               "Table " + quoted(table) + " already has a " + quoted(key_kind) + " key.");
}

db2lite_error system_index_drop() {
    return sql(-669, "42917", "42000", "A system required index cannot be dropped explicitly.");
}

db2lite_error index_already_exists_warning(std::string_view index) {
    return sql(605, "01550", "01550",
               "The index was not created because an index " + quoted(index) +
                   " with a matching definition already exists.");
}

db2lite_error existing_index_used_warning(std::string_view index) {
    return sql(598, "01550", "01550",
               "Existing index " + quoted(index) +
                   " is used as the index for the primary key or a unique key.");
}

db2lite_error schema_not_empty(std::string_view schema, std::string_view object,
                               std::string_view object_type) {
    return sql(-478, "42893", "42000",
               "The statement failed because one or more dependencies exist on the target "
               "object.  Target object type: \"SCHEMA\". Name of an object that is dependent "
               "on the target object: " +
                   quoted(object) + ". Type of object that is dependent on the target object: " +
                   quoted(object_type) + ".  Target object: " + quoted(schema) + ".");
}

db2lite_error not_supported(std::string_view reason) {
    return sql(-270, "42997", "HYC00",
               "Function not supported (Reason code = " + quoted(reason) + ").");
}

db2lite_error system_object(std::string_view operation) {
    return sql(-607, "42832", "42000", quoted(operation) + " is not defined for system objects.");
}

db2lite_error function_not_found(std::string_view name) {
    return sql(-440, "42884", "42000",
               "No authorized routine named " + quoted(name) +
                   " of type \"FUNCTION\" having compatible arguments was found.");
}

db2lite_error wrong_object_type(std::string_view name, std::string_view actual,
                                std::string_view expected) {
    return sql(-159, "42809", "42000",
               "The statement references " + quoted(name) + " which identifies a " +
                   quoted(actual) + " rather than a " + quoted(expected) + ".");
}

db2lite_error lock_timeout() {
    return sql(-911, "40001", "40001",
               "The current transaction has been rolled back because of a deadlock or "
               "timeout.  Reason code \"68\".");
}

db2lite_error system_error(std::string_view reason) {
    return sql(-901, "58004", "58004",
               "The SQL statement or command failed because of a database system error. "
               "(Reason " +
                   quoted(reason) + ".)");
}

db2lite_error disk_full() {
    return sql(-968, "57011", "57011", "The file system is full.");
}

db2lite_error database_not_started() {
    return sql(-1032, "57019", "08001", "No start database manager command was issued.");
}

db2lite_error database_not_found(std::string_view alias) {
    return sql(
        -1013, "42705", "08001",
        "The database alias name or database name " + quoted(alias) + " could not be found.");
}

db2lite_error security_failed() {
    return sql(-30082, "08001", "08001",
               "Security processing failed with reason \"24\" (\"USERNAME AND/OR PASSWORD "
               "INVALID\").");
}

db2lite_error read_only_target() {
    return sql(-150, "42807", "42000",
               "The target fullselect, view, typed table, materialized query table, "
               "range-clustered table, or staging table in the INSERT, DELETE, UPDATE, MERGE, or "
               "TRUNCATE statement is a target for which the requested operation is not "
               "permitted.");
}

db2lite_error not_a_table(std::string_view name) {
    return sql(-156, "42809", "42000",
               "The name used for this operation is not a table. Name: " + quoted(name) + ".");
}

db2lite_error reserved_schema(std::string_view schema) {
    return sql(-553, "42939", "42000",
               "An object cannot be created with the schema name " + quoted(schema) + ".");
}

db2lite_error incompatible_column_alteration(std::string_view table, std::string_view column) {
    return sql(-190, "42837", "42000",
               "ALTER TABLE " + quoted(table) + " specified attributes for column " +
                   quoted(column) + " that are not compatible with the existing column.");
}

db2lite_error no_primary_key(std::string_view table) {
    return sql(-539, "42888", "42000",
               "Table " + quoted(table) + " does not have a \"PRIMARY\" key.");
}

db2lite_error not_authorized(std::string_view operation, std::string_view object) {
    return sql(-551, "42501", "42000",
               "The statement failed because the authorization ID does not have the required "
               "authorization or privilege to perform the operation.  Operation: " +
                   quoted(operation) + ". Object: " + quoted(object) + ".");
}

db2lite_error not_authorized_for(std::string_view authorization_id, std::string_view operation,
                                 std::string_view object) {
    return sql(-551, "42501", "42000",
               "The statement failed because the authorization ID does not have the required "
               "authorization or privilege to perform the operation.  Authorization ID: " +
                   quoted(authorization_id) + ".  Operation: " + quoted(operation) +
                   ". Object: " + quoted(object) + ".");
}

db2lite_error no_authority(std::string_view authorization_id, std::string_view operation) {
    return sql(-552, "42502", "42000",
               quoted(authorization_id) + " does not have the privilege to perform operation " +
                   quoted(operation) + ".");
}

db2lite_error grant_to_self() {
    return sql(-554, "42502", "42000",
               "An authorization ID cannot grant a privilege or authority to itself.");
}

db2lite_error revoke_not_held(std::string_view authorization_id) {
    return sql(-556, "42504", "42000",
               "An attempt to revoke a privilege, security label, exemption, or role from " +
                   quoted(authorization_id) + " was denied because " + quoted(authorization_id) +
                   " does not hold this privilege, security label, exemption, or role.");
}

db2lite_error function_sequence_error() {
    return cli(125, "HY010", "Function sequence error.");
}
db2lite_error invalid_argument_value() {
    return cli(124, "HY009", "Invalid argument value.");
}
db2lite_error invalid_string_length() {
    return cli(139, "HY090", "String or buffer length is not valid.");
}
db2lite_error invalid_attribute() {
    return cli(133, "HY092", "Option type out of range.");
}
db2lite_error invalid_attribute_value() {
    return cli(191, "HY024", "Invalid attribute value.");
}
db2lite_error driver_not_capable() {
    return cli(150, "HYC00", "Driver not capable.");
}
db2lite_error invalid_column_number() {
    return cli(145, "07009", "Invalid column number.");
}
db2lite_error invalid_parameter_number() {
    return cli(134, "07009", "Invalid parameter number.");
}
db2lite_error program_type_out_of_range() {
    return cli(122, "HY003", "Program type out of range.");
}
db2lite_error sql_type_out_of_range() {
    return cli(123, "HY004", "SQL data type out of range.");
}
db2lite_error invalid_conversion() {
    return cli(116, "07006", "Invalid conversion.");
}
db2lite_error invalid_cursor_state() {
    return cli(115, "24000", "Invalid cursor state.");
}
db2lite_error wrong_number_of_parameters() {
    return cli(100, "07002", "Wrong number of parameters.");
}
db2lite_error data_truncated() {
    return cli(2, "01004", "Data truncated.");
}
db2lite_error fractional_truncation() {
    return cli(4, "01S07", "Fractional truncation.");
}
db2lite_error indicator_required() {
    return cli(119, "22002", "Indicator variable required but not supplied.");
}
db2lite_error numeric_value_out_of_range() {
    return cli(111, "22003", "Numeric value out of range.");
}
db2lite_error invalid_character_value() {
    return cli(112, "22018", "Error in assignment.");
}
db2lite_error memory_allocation_failure() {
    return cli(120, "HY001", "Memory allocation failure.");
}
db2lite_error connection_in_use() {
    return cli(106, "08002", "Connection is already open.");
}
db2lite_error connection_not_open() {
    return cli(108, "08003", "Connection is closed.");
}
db2lite_error invalid_transaction_operation() {
    return cli(126, "HY012", "Operation type out of range.");
}
db2lite_error attribute_changed_warning() {
    return cli(5, "01S02", "Option value changed.");
}

}  // namespace db2lite_msg
