#pragma once

#include <optional>
#include <string>

// Where the wizard keeps the DB2 password between sessions: the desktop's keyring (the
// Secret Service, through QtKeychain), never the settings file. Without a keyring service
// the password is simply not remembered.
class wizard_secret_store {
  public:
    virtual ~wizard_secret_store() = default;
    // The stored secret; nothing when there is none or no keyring answers.
    virtual std::optional<std::u16string> read(const std::string& key) = 0;
    // An empty secret removes the stored one. False when no keyring took it.
    virtual bool write(const std::string& key, const std::u16string& secret) = 0;
};

// The desktop keyring under the service name "Mervane".
class wizard_keyring : public wizard_secret_store {
  public:
    std::optional<std::u16string> read(const std::string& key) override;
    bool write(const std::string& key, const std::u16string& secret) override;
};
