#pragma once

#include <map>
#include <string>
#include <string_view>

// Source name -> destination name, keyed by the exact source name. The first pair added for
// a source name stays.
class t_names_map {
  public:
    using container = std::map<std::u16string, std::u16string>;

    void add(const std::u16string& source, const std::u16string& destination);
    // The destination of the first source name (in exact ascending order) that equals the
    // name, exactly or ignoring case; the name itself when none does.
    std::u16string get_mapped_name(std::u16string_view name, bool case_sensitive) const;

    std::size_t size() const noexcept { return pairs_.size(); }
    bool empty() const noexcept { return pairs_.empty(); }
    container::const_iterator begin() const noexcept { return pairs_.begin(); }
    container::const_iterator end() const noexcept { return pairs_.end(); }

  private:
    friend class udb_names_map;
    // The destination of the first matching entry, or nullptr.
    const std::u16string* find(std::u16string_view name, bool case_sensitive) const;

    container pairs_;
};

// The table and column names a destination database gave to the source's names.
class udb_names_map {
  public:
    using column_container = std::map<std::u16string, t_names_map, std::less<>>;

    void add_tn_mapping(const std::u16string& source_table,
                        const std::u16string& destination_table);
    void add_fn_map(const std::u16string& table, const t_names_map& columns);

    std::u16string get_tn_mapped_name(std::u16string_view source_table, bool case_sensitive) const;
    std::u16string get_fn_mapped_name(std::u16string_view table, std::u16string_view column,
                                      bool case_sensitive) const;

    const t_names_map& table_map() const noexcept { return tables_; }
    const column_container& column_maps() const noexcept { return columns_; }

  private:
    t_names_map tables_;
    column_container columns_;
};
