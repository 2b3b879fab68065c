/*
 * Turns the short rule text into a rule object and back, and does the same for its JSON form.
 * Parse cuts the text at '_' and takes the first character of each piece as the key and the rest
 * as its value; Build goes the other way from comma lists. The two agree on hex for P and on '-'
 * between numbers, so a change on one side needs the same change on the other.
 */
#include "puzzle/special_rule.h"

#include <cctype>
#include <charconv>

#include "puzzle/json_fields.h"
#include "puzzle/level_text.h"

namespace game {
namespace {

// Drops an entry that is no number, so later ones move up: "0-x-3" gives {0, 3}.
std::vector<int> ReadNumbers(std::string_view text) {
    std::vector<int> numbers;
    for (auto part : SplitText(text, '-')) {
        int value = 0;
        if (ReadWholeNumber(part, value))
            numbers.push_back(value);
    }
    return numbers;
}

std::string Dashed(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == ',')
            c = '-';
    }
    return out;
}

}  // namespace

SpecialRule SpecialRule::Parse(std::string_view text) {
    SpecialRule rule;
    for (auto part : SplitText(text, '_')) {
        if (part.size() < 2)
            continue;
        const std::string_view value = part.substr(1);
        switch (part[0]) {
            case 'P': {
                uint32_t mask = 0;
                // Read as hex: "21" gives 0x21, whose lowest nibble is 1 and next is 2. A bad
                // value leaves the mask unchanged.
                if (ReadWholeNumber(value, mask, 16))
                    rule.pMask_ = mask;
                break;
            }
            case 'C':
                rule.cList_ = ReadNumbers(value);
                break;
            case 'I':
                rule.iList_ = ReadNumbers(value);
                break;
            case 'N':
                rule.nList_ = ReadNumbers(value);
                break;
            default:
                break;
        }
    }
    return rule;
}

std::string SpecialRule::Build(std::string_view p, std::string_view c, std::string_view i,
                               std::string_view n) {
    std::string text;
    const auto nibbles = SplitText(p, ',');
    if (nibbles.size() == 8) {
        uint32_t mask = 0;
        bool valid = true;
        for (size_t k = 0; k < nibbles.size() && valid; ++k) {
            int nibble = 0;
            valid = ReadWholeNumber(nibbles[k], nibble) && nibble >= 0 && nibble <= 15;
            // Entry k lands in bits 4k to 4k+3, so 1,2 and six zeros give 0x21. A bad entry may
            // spoil the mask, but valid then keeps it out of the text.
            mask |= static_cast<uint32_t>(nibble) << (4 * k);
        }
        if (valid) {
            char hex[16];
            auto result = std::to_chars(hex, hex + sizeof(hex), mask, 16);
            // to_chars writes no terminating zero, so result.ptr marks the end of the digits.
            std::string digits(hex, result.ptr);
            for (char& ch : digits)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            text += "_P" + digits;
        }
    }
    if (!c.empty())
        text += "_C" + Dashed(c);
    if (!i.empty())
        text += "_I" + Dashed(i);
    if (!n.empty())
        text += "_N" + Dashed(n);
    return text;
}

void to_json(engine::Json& j, const SpecialRule& rule) {
    j = engine::Json::object();
    j["P"] = rule.PMask();
    j["C"] = rule.CList();
    j["I"] = rule.IList();
    j["N"] = rule.NList();
}

void from_json(const engine::Json& j, SpecialRule& rule) {
    rule = SpecialRule();
    rule.SetPMask(engine::json_get(j, "P", uint32_t{0}));
    rule.SetCList(ReadIntList(j, "C"));
    rule.SetIList(ReadIntList(j, "I"));
    rule.SetNList(ReadIntList(j, "N"));
}

}  // namespace game
