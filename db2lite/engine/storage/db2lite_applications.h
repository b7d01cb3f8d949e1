// The applications connected to a database: DB2 knows its connections and shows them
// (MON_GET_CONNECTION); db2lite has no server, so each connection registers itself in a
// folder beside the database file and holds a lock on its entry for as long as it lives.
// A process that dies loses its locks with it, so an entry without a holder is a
// connection that is gone, however it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct db2lite_application_info {
    std::int64_t handle = 0;
    std::string id;
    std::string name;
    std::string user;
    std::int64_t client_pid = 0;
    // Seconds since the epoch.
    std::int64_t connected_at = 0;
};

// One connection's registration: made by the constructor, removed by the destructor.
// Registering cannot fail the connection: where the folder cannot be written (a database
// on read-only media), the connection works unlisted.
class db2lite_application {
  public:
    db2lite_application(const std::string& database, const std::string& user);
    ~db2lite_application();
    db2lite_application(const db2lite_application&) = delete;
    db2lite_application& operator=(const db2lite_application&) = delete;

    const db2lite_application_info& info() const noexcept { return info_; }

  private:
    enum class placement { placed, taken, failed };
    placement place(const std::string& folder);
    static bool held(const std::string& entry);

    db2lite_application_info info_;
    std::string entry_;
    int fd_ = -1;
};

// The applications connected to `database` now, by handle.
std::vector<db2lite_application_info> db2lite_connected_applications(const std::string& database);
