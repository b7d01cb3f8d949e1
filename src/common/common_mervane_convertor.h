#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/common_acc_converter_impl.h"
#include "common/common_conversion_reporter.h"
#include "common/common_conversion_summary.h"
#include "common/common_db2_converter_impl.h"
#include "tk/tk_singleton.h"
#include "udb/udb_converter.h"

// The settings-and-run object of the program: every setting of one conversion, the
// selection, the progress of a run, and the run itself (the conversion driver). One instance
// per process; its defaults are the agent's.
class mervane_convertor : public udb_converter, public tk_singleton<mervane_convertor> {
  public:
    mervane_convertor();
    ~mervane_convertor() noexcept override;

    // The conversion driver: opens both databases and converts the selection, table by
    // table in name order. Preconditions: the source was checked (check_acc_base) and DB2
    // is connected (connect_db2_server). Errors go to the error policy; the run never
    // raises a tk_exception.
    void run() override;
    // Whether the last run went through all of its selection. False after a run that an
    // error ended before its end (the databases could not be opened, the policy ended it,
    // the connection was lost).
    bool run_completed() const noexcept { return summary_.completed; }
    // What the last run did, or the run going on has done so far.
    const conversion_summary& summary() const noexcept { return summary_; }

    // The user tables of the source database, in its order.
    void get_all_tables(std::vector<std::u16string>& out);
    // The queries the source database keeps that a table can be made of (SELECT and UNION
    // queries without parameters), as (name, SQL text) in name order: the table page offers
    // them beside the tables. Opens the source as get_all_tables does.
    void get_saved_queries(std::vector<std::pair<std::u16string, std::u16string>>& out);
    // What the source database holds, as a table list can name it: its tables with their
    // row counts, its saved queries with their kinds.
    struct database_listing {
        std::vector<std::pair<std::u16string, std::int32_t>> tables;
        std::vector<std::pair<std::u16string, std::string>> queries;
    };
    database_listing list_database();
    // Whether a run without a selection of its own converts every table of the database
    // (the agent's rule when no table list is named); the run then selects them itself.
    bool all_tables_by_default() const noexcept { return all_tables_by_default_; }
    void set_all_tables_by_default(bool on) noexcept { all_tables_by_default_ = on; }
    // Whether the SQL text runs as a query on the source database.
    virtual bool test_query(const std::u16string& sql);

    // Where the run's progress lines and unexpected failures go; none by default. The
    // reporter outlives the runs it is set for.
    void set_reporter(conversion_reporter* reporter) noexcept { reporter_ = reporter; }
    conversion_reporter* reporter() const noexcept { return reporter_; }

    db2_converter_impl& db2() noexcept { return db2_; }
    const db2_converter_impl& db2() const noexcept { return db2_; }
    acc_converter_impl& acc() noexcept { return acc_; }
    const acc_converter_impl& acc() const noexcept { return acc_; }

    // Carried in profiles and the wizard's settings; the conversion does not read it.
    std::int32_t destination_format() const noexcept { return destination_format_; }
    void set_destination_format(std::int32_t format) noexcept { destination_format_ = format; }

    // Destination table names in upper case.
    bool uppercase() const noexcept { return uppercase_; }
    void set_uppercase(bool on) noexcept { uppercase_ = on; }

    bool load_profile(const tk_profile& profile) override;
    bool store_profile(tk_profile& profile) override;

  private:
    void convert_selection();

    db2_converter_impl db2_;
    acc_converter_impl acc_;
    std::int32_t destination_format_ = -1;
    bool uppercase_ = false;
    bool all_tables_by_default_ = false;
    conversion_summary summary_;
    conversion_reporter* reporter_ = nullptr;
};
