#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "Beaconry/UserDefaults.hpp"

namespace beaconry {

// Where the installation token of an audience (the application identifier the
// client was started with) is kept. One token per audience.
class InstallationIdentityStore {
public:
    virtual ~InstallationIdentityStore() = default;
    // The stored token, or a new one that is then stored; none when none can be made.
    virtual std::optional<QString> token(const QString& audience) = 0;
    virtual void removeToken(const QString& audience) = 0;
};

// The key prefix under which tokens are stored; the audience text follows it directly.
inline constexpr char audienceKeyPrefix[] = "com.beaconry.Beaconry.audience.";

// Exactly 64 characters, each one of 0-9 and a-f. Nothing else, not even a
// trailing line break.
bool isWellFormedToken(const QString& value);

// 32 bytes from the system's cryptographically secure random source, each
// written as two lowercase hexadecimal digits: 64 characters. Safe on any thread.
QString makeInstallationToken();

// Tokens kept in a user-defaults store. A malformed stored value is deleted and
// replaced; a generator result that is none or malformed is never stored.
class UserDefaultsInstallationIdentityStore final : public InstallationIdentityStore {
public:
    using Generator = std::function<std::optional<QString>()>;

    UserDefaultsInstallationIdentityStore(std::shared_ptr<UserDefaults> defaults, Generator generateToken)
        : defaults_(std::move(defaults)), generateToken_(std::move(generateToken)) {}

    std::optional<QString> token(const QString& audience) override;
    void removeToken(const QString& audience) override;

private:
    std::shared_ptr<UserDefaults> defaults_;
    Generator generateToken_;
};

}  // namespace beaconry
