#pragma once
// Environment variables changed for one scope: taken out, for a test that must run a
// library the way the game does rather than the way the test environment sets it up, or set.

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class WithoutVariable {
public:
    explicit WithoutVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name))
            saved_ = value;
        unsetenv(name);
    }
    ~WithoutVariable() {
        if (saved_)
            setenv(name_.c_str(), saved_->c_str(), 1);
    }
    WithoutVariable(const WithoutVariable&) = delete;
    WithoutVariable& operator=(const WithoutVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Sets a variable for the scope, putting back what was there (or nothing).
class WithVariable {
public:
    WithVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        setenv(name, value, 1);
    }
    ~WithVariable() {
        if (saved_)
            setenv(name_.c_str(), saved_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    WithVariable(const WithVariable&) = delete;
    WithVariable& operator=(const WithVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace testing_support
