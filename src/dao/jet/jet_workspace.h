#pragma once

#include <string>

// A session of one account of the workgroup (DAO's Workspace).
class jet_workspace {
  public:
    jet_workspace(std::u16string name, std::u16string user_name)
        : name_(std::move(name)), user_name_(std::move(user_name)) {}

    const std::u16string& name() const noexcept { return name_; }
    const std::u16string& user_name() const noexcept { return user_name_; }

  private:
    std::u16string name_;
    std::u16string user_name_;
};
