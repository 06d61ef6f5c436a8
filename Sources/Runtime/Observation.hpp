#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace wraithly {

// Observers of the fields of one observable value. A field is named by a small
// number of the value's own choosing. Notification calls each observer of the
// field, in the order they were added.
class ObservationRegistrar {
public:
    using Token = std::uint64_t;

    Token observe(int field, std::function<void()> observer) {
        std::lock_guard lock(mutex_);
        const Token token = ++next_;
        observers_.emplace(token, Entry{field, std::move(observer)});
        return token;
    }
    void remove(Token token) {
        std::lock_guard lock(mutex_);
        observers_.erase(token);
    }
    void notify(int field) const {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [token, entry] : observers_) {
                if (entry.field == field) calls.push_back(entry.observer);
            }
        }
        for (const auto& call : calls) call();
    }

    // Registrars take no part in the equality of the value that holds them.
    friend bool operator==(const ObservationRegistrar&, const ObservationRegistrar&) { return true; }

    ObservationRegistrar() = default;
    // A copied value starts with no observers of its own.
    ObservationRegistrar(const ObservationRegistrar&) {}
    ObservationRegistrar& operator=(const ObservationRegistrar&) { return *this; }

private:
    struct Entry {
        int field;
        std::function<void()> observer;
    };
    mutable std::mutex mutex_;
    Token next_ = 0;
    std::map<Token, Entry> observers_;
};

}  // namespace wraithly
