#include <cinttypes>
#include <cstdio>
#include <utility>

#include "db2/cli/db2_connection.h"
#include "db2/cli/db2_statement.h"
#include "db2/names/db2_sql_name.h"
#include "db2/rows/db2_recordset.h"
#include "tk/tk_trace_log.h"

// A table created with an identity column generates its keys; the source's own keys are
// written by switching the identity off for the rows and on again after them, starting
// above the largest key written.

void db2_recordset::disable_identity(const std::u16string& column) {
    TK_WTRACE(1, u"db2_recordset::disable_identity(%s)", column.c_str());
    connection_.execute(u"ALTER TABLE " + db2_quoted(name_) + u" ALTER COLUMN " +
                        db2_quoted(column) + u" DROP IDENTITY");
}

void db2_recordset::enable_identity(const std::u16string& column) {
    TK_WTRACE(1, u"db2_recordset::enable_identity(%s)", column.c_str());
    // 64 bits: a BIGINT key above the 32-bit range must not wrap the start value.
    std::int64_t start = 1;
    {
        db2_statement statement(connection_.handle());
        statement.exec_direct(u"SELECT MAX(" + db2_quoted(column) + u") + 1 FROM " +
                              db2_quoted(name_));
        start = statement.fetch_number().value_or(1);
    }
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%" PRId64, start);
    connection_.execute(u"ALTER TABLE " + db2_quoted(name_) + u" ALTER COLUMN " +
                        db2_quoted(column) + u" SET GENERATED ALWAYS AS IDENTITY (START WITH " +
                        std::u16string(digits, digits + length) + u")");
}

void db2_recordset::disable_all_identities() {
    TK_TRACE(2, "db2_recordset::disable_all_identities");
    for (const t_ftd* field : schema_) {
        if (field->b_identity) {
            disable_identity(field->name);
        }
    }
    identities_disabled_ = true;
}

void db2_recordset::enable_all_identities() {
    TK_TRACE(2, "db2_recordset::enable_all_identities");
    // One attempt: a failure is reported once, not again when the table is released.
    const std::vector<std::u16string> lost = std::move(lost_identities_);
    lost_identities_.clear();
    for (const std::u16string& column : lost) {
        enable_identity(column);
    }
    if (!identities_disabled_) {
        return;
    }
    identities_disabled_ = false;
    for (const t_ftd* field : schema_) {
        if (field->b_identity) {
            enable_identity(field->name);
        }
    }
}

void db2_recordset::restore_lost_identities(const udb_schema& source) {
    if (source.size() != schema_.size()) {
        return;
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i].b_identity && !schema_[i].b_identity) {
            TK_WTRACE(2, u"The identity of column %s is to be restored", schema_[i].name.c_str());
            lost_identities_.push_back(schema_[i].name);
        }
    }
}
