#pragma once
// One named value of an analytics event. Values keep their kind, so the log server
// gets numbers as numbers and nested parameter lists as nested objects.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace game {

class AnalyseParam;

// Monostate is a parameter without a value (the server gets the text "null").
using AnalyseValue = std::variant<std::monostate, std::string, int, std::int64_t, double, bool,
                                  std::vector<std::string>, std::vector<int>, std::vector<float>,
                                  std::vector<AnalyseParam>>;

class AnalyseParam {
public:
    AnalyseParam() = default;
    AnalyseParam(std::string key, std::string value)
        : key_(std::move(key)), value_(std::move(value)) {}
    AnalyseParam(std::string key, const char* value)
        : key_(std::move(key)), value_(std::string(value)) {}
    AnalyseParam(std::string key, int value) : key_(std::move(key)), value_(value) {}
    AnalyseParam(std::string key, std::int64_t value) : key_(std::move(key)), value_(value) {}
    AnalyseParam(std::string key, double value) : key_(std::move(key)), value_(value) {}
    AnalyseParam(std::string key, bool value) : key_(std::move(key)), value_(value) {}
    AnalyseParam(std::string key, std::vector<std::string> value)
        : key_(std::move(key)), value_(std::move(value)) {}
    AnalyseParam(std::string key, std::vector<int> value)
        : key_(std::move(key)), value_(std::move(value)) {}
    AnalyseParam(std::string key, std::vector<AnalyseParam> value)
        : key_(std::move(key)), value_(std::move(value)) {}

    const std::string& Key() const { return key_; }
    void SetKey(std::string key) { key_ = std::move(key); }
    const AnalyseValue& Value() const { return value_; }
    void SetValue(AnalyseValue value) { value_ = std::move(value); }

private:
    std::string key_;
    AnalyseValue value_;
};

using AnalyseParams = std::vector<AnalyseParam>;

}  // namespace game
