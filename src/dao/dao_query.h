#pragma once

#include <memory>
#include <string>

#include "dao/dao_query_source.h"
#include "dao/sql/jet_sql_session.h"

class dao_recordset;
class jet_database;

// Runs users' Access SELECT queries on one database. The tables a query names are copied
// once into the query engine and kept for the database's later queries.
class dao_query_engine {
  public:
    explicit dao_query_engine(const jet_database& database);

    // A recordset over the query's rows, with the row count found first by the count
    // query Access runs; failures raise dao_exception with Access's number.
    std::unique_ptr<dao_recordset> open(const std::u16string& name, const std::u16string& sql);
    // Whether the text runs as a query; never raises.
    bool test(const std::u16string& sql) noexcept;
    // Whether the text translates into a query that asks for nothing; reads no row.
    bool translates(const std::u16string& sql) noexcept { return session_.translates(sql); }

  private:
    dao_query_source source_;
    jet_sql_session session_;
};
