#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "db2/db2_engine.h"
#include "tk/settings/tk_profile.h"
#include "tk/tk_converter.h"

// The DB2 side of the settings: schema, user and password, and the DB2 engine with the
// connection a run writes through. The database name is the settings object's destination.
class udb_database;

class db2_converter_impl {
  public:
    explicit db2_converter_impl(tk_converter& settings);
    // The password is wiped from memory with the settings.
    virtual ~db2_converter_impl();

    db2_converter_impl(const db2_converter_impl&) = delete;
    db2_converter_impl& operator=(const db2_converter_impl&) = delete;

    virtual const std::u16string& get_db_name() const { return settings_.destination(); }
    virtual void set_db_name(std::u16string name) { settings_.set_destination(std::move(name)); }

    void set_connection(std::u16string db_name, std::u16string user, std::u16string password);
    // Stored uppercased (only a to z change), as DB2 folds an ordinary identifier.
    void set_schema(std::u16string_view schema);

    // Connects the engine to the database (an ODBC data source name) with the user and
    // password; a second call reconnects. A failure leaves the object not connected and
    // raises the engine's db2_exception.
    void connect_db2_server(const std::u16string& db_name);

    // The schema setting as the destination of a run, created first when the database does
    // not have it; with `uppercase` the tables, columns and indexes it creates are named in
    // upper case. The engine is connected.
    std::unique_ptr<udb_database> open_destination(bool uppercase);

    // Rows per array INSERT: 0 for the data source's ArraySize= or else 100.
    std::uint32_t array_size() const noexcept { return array_size_; }
    void set_array_size(std::uint32_t rows) noexcept { array_size_ = rows; }
    // Whether rows are sent on a thread of their own while the next ones are read (the
    // default); off, each array is sent when the next row needs its room.
    bool pipelined() const noexcept { return pipelined_; }
    void set_pipelined(bool pipelined) noexcept { pipelined_ = pipelined; }

    bool connected() const noexcept { return connected_; }
    db2_engine& engine() noexcept { return engine_; }
    const std::u16string& schema() const noexcept { return schema_; }
    const std::u16string& user() const noexcept { return user_; }
    const std::u16string& password() const noexcept { return password_; }

    // The "DB2 settings" section: loading takes only non-empty values (the schema
    // upper-cased as set_schema does); storing writes only non-empty values.
    bool load_profile(const tk_profile& profile);
    bool store_profile(tk_profile& profile) const;

  private:
    tk_converter& settings_;
    bool connected_ = false;
    db2_engine engine_;
    std::u16string schema_;
    std::u16string user_;
    std::u16string password_;
    std::uint32_t array_size_ = 0;
    bool pipelined_ = true;
};
