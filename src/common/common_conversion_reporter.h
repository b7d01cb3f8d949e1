#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "common/common_conversion_summary.h"

// What a front end shows of a run besides the error policy's reports: the console agent
// prints these lines, the wizard shows the progress fields instead and reports an
// unexpected failure in its own way.
class conversion_reporter {
  public:
    virtual ~conversion_reporter() = default;

    virtual void on_database(const std::u16string& /*source*/, std::uint32_t /*tables*/) {}
    virtual void on_table(const std::u16string& /*name*/, std::int32_t /*records*/) {}
    // Rows of the current table read so far; called now and then while a table is copied
    // (every few hundred rows), never per row.
    virtual void on_rows(std::uint64_t /*rows*/) {}
    // An earlier run did not finish the copy of `table`: its rows are appended to it
    // (`appended`), or it was made again rather than skipped.
    virtual void on_unfinished_table(const std::u16string& /*table*/, bool /*appended*/) {}
    // A plain table of the selection that the source database does not have.
    virtual void on_missing_table(const std::u16string& /*name*/) {}
    // A failure outside the exception family that ended the run.
    virtual void on_unexpected_error(const std::exception& /*error*/) {}
    // What a run did, once it has ended, however it ended; the front end calls it, since a
    // run can also end before it starts or through the error policy.
    virtual void on_summary(const conversion_summary& /*summary*/) {}
};
