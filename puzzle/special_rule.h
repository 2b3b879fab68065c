#pragma once
// A compact text rule that adds special bottles to a plain level, for example
// "_P21_C0-3_I5_N2": empty cells (P, one 4-bit bottle position per nibble),
// unlock colours (C), immovable bottles (I) and bottles that wait for a
// neighbour (N).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json.h"

namespace game {

class SpecialRule {
public:
    uint32_t PMask() const { return pMask_; }
    const std::vector<int>& CList() const { return cList_; }
    const std::vector<int>& IList() const { return iList_; }
    const std::vector<int>& NList() const { return nList_; }
    void SetPMask(uint32_t value) { pMask_ = value; }
    void SetCList(std::vector<int> value) { cList_ = std::move(value); }
    void SetIList(std::vector<int> value) { iList_ = std::move(value); }
    void SetNList(std::vector<int> value) { nList_ = std::move(value); }

    bool HasAnyRule() const {
        return pMask_ != 0 || !cList_.empty() || !iList_.empty() || !nList_.empty();
    }

    // Parts shorter than two characters, other letters and entries that are
    // not numbers are ignored; an empty text gives the empty rule.
    static SpecialRule Parse(std::string_view text);
    // The rule text of the editor's fields; p is eight comma-separated nibbles,
    // lowest first, and is dropped unless every one is a number 0 to 15.
    static std::string Build(std::string_view p, std::string_view c, std::string_view i,
                             std::string_view n);

    bool operator==(const SpecialRule&) const = default;

private:
    uint32_t pMask_ = 0;
    std::vector<int> cList_;
    std::vector<int> iList_;
    std::vector<int> nList_;
};

void to_json(engine::Json& j, const SpecialRule& rule);
void from_json(const engine::Json& j, SpecialRule& rule);

}  // namespace game
