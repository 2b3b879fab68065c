#pragma once
// Takes a variable out of this process's environment until the end of the scope, for a
// test that must run a library the way the game does rather than the way the test
// environment sets it up.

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

}  // namespace testing_support
