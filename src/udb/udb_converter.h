#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tk/tk_converter.h"

// The second layer of the conversion settings: what to do with existing tables, which tables
// and queries to convert, and the progress of a run.
//
// The progress fields are written by the run's thread and may be read by a front end's
// thread at any moment: the counters are relaxed atomics (plain loads and stores on this
// hardware), and the current table name is copied under a lock since a string cannot be read
// while it is being replaced.
class udb_converter : public tk_converter {
  public:
    // What to do with a table that already exists in DB2. Any other value keeps the table
    // and appends without the structure check, like append.
    enum conversion_mode : std::int32_t {
        mode_overwrite = 0,
        mode_merge = 1,
        mode_skip = 2,
        mode_append = 3
    };

    using name_list = std::vector<std::u16string>;
    // Name -> SQL text, ordered by 16-bit code units. An empty SQL text marks a plain table.
    using name_map = std::map<std::u16string, std::u16string, std::less<>>;

    udb_converter() = default;

    std::int32_t mode() const noexcept { return mode_; }
    void set_mode(std::int32_t mode);

    bool definitions_only() const noexcept { return definitions_only_; }
    void set_definitions_only(bool on) noexcept { definitions_only_ = on; }
    bool skip_indexes() const noexcept { return skip_indexes_; }
    void set_skip_indexes(bool on) noexcept { skip_indexes_ = on; }

    // Plain tables to convert, in the order given, duplicates kept.
    name_list& selected_tables() noexcept { return selected_tables_; }
    const name_list& selected_tables() const noexcept { return selected_tables_; }
    // What a run converts: plain tables and queries stored as tables.
    name_map& selection() noexcept { return selection_; }
    const name_map& selection() const noexcept { return selection_; }
    // Queries the user defined, selected or not.
    name_map& available_queries() noexcept { return available_queries_; }
    const name_map& available_queries() const noexcept { return available_queries_; }

    // Progress of a run.
    std::u16string current_table_name() const;
    void set_current_table_name(std::u16string_view name);
    std::uint32_t table_count() const noexcept { return load(table_count_); }
    void set_table_count(std::uint32_t count) noexcept { store(table_count_, count); }
    std::uint32_t current_table_index() const noexcept { return load(current_table_index_); }
    void set_current_table_index(std::uint32_t index) noexcept {
        store(current_table_index_, index);
    }
    std::uint32_t current_table_records() const noexcept { return load(current_table_records_); }
    void set_current_table_records(std::uint32_t count) noexcept {
        store(current_table_records_, count);
    }
    std::uint32_t current_record() const noexcept { return load(current_record_); }
    void set_current_record(std::uint32_t record) noexcept { store(current_record_, record); }
    // One writer only (the run), so no read-modify-write instruction is needed.
    void count_record() noexcept { store(current_record_, load(current_record_) + 1); }
    void count_table() noexcept { store(current_table_index_, load(current_table_index_) + 1); }

    // A profile whose "mode" is not one of 0 to 3 raises a level-1 tk_exception with
    // invalid_mode_message, and nothing of it is applied.
    bool load_profile(const tk_profile& profile) override;
    bool store_profile(tk_profile& profile) override;

    static constexpr const char* invalid_mode_message = "Invalid merge/overwrite mode";

  private:
    static std::uint32_t load(const std::atomic<std::uint32_t>& field) noexcept {
        return field.load(std::memory_order_relaxed);
    }
    static void store(std::atomic<std::uint32_t>& field, std::uint32_t value) noexcept {
        field.store(value, std::memory_order_relaxed);
    }

    std::int32_t mode_ = mode_overwrite;
    mutable std::mutex current_table_mutex_;
    std::u16string current_table_name_;
    std::atomic<std::uint32_t> current_table_records_{0};
    std::atomic<std::uint32_t> current_record_{0};
    std::atomic<std::uint32_t> table_count_{0};
    std::atomic<std::uint32_t> current_table_index_{0};
    name_list selected_tables_;
    name_map selection_;
    name_map available_queries_;
    bool definitions_only_ = false;
    bool skip_indexes_ = false;
};
