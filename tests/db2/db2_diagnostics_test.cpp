#include <gtest/gtest.h>

#include "db2/cli/db2_diagnostics.h"

namespace {

db2_diag_record record(SQLINTEGER native, const char16_t* message) {
    db2_diag_record r;
    r.state = u"42000";
    r.native_error = native;
    r.message = message;
    return r;
}

TEST(db2_diag_text, keeps_the_text_between_the_message_code_and_sqlstate) {
    const std::pair<db2_diag_record, std::string> cases[] = {
        {record(-204,
                u"[IBM][CLI Driver][DB2/LINUXX8664] SQL0204N  \"S.T\" is an undefined "
                u"name.  SQLSTATE=42704"),
         "  \"S.T\" is an undefined name.  "},
        {record(-1, u"[db2lite] SQL0104N  An unexpected token.  SQLSTATE=42601"),
         "  An unexpected token.  "},
        // Not the shape of a server message: kept whole.
        {record(0, u"[unixODBC][Driver Manager]Data source name not found"),
         "[unixODBC][Driver Manager]Data source name not found"},
        {record(-1, u"General error SQLSTATE=HY000"), "General error SQLSTATE=HY000"},
        {record(-1, u"SQLSTATE=HY000 comes first, then SQL0001N text"),
         "SQLSTATE=HY000 comes first, then SQL0001N text"},
        // The native code decides, whatever the message says.
        {record(-1032,
                u"[unixODBC][db2lite] SQL1032N  No start database manager command was "
                u"issued.  SQLSTATE=57019"),
         "Cannot connect to DB2 server. Check to verify that DB2 server is launched and allows "
         "connection."},
        {record(-30082, u"anything"), "Incorrect username or password"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(db2_diag_text(input), expected);
    }
}

}  // namespace
