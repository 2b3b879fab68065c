/*
 * Checks the translation tables against the English one, whose entries serve as the keys. Tables
 * are matched by position alone: entry 5 of a language must translate entry 5 of en.json. Faults
 * are collected as text instead of stopping at the first, so one run shows the problems of every
 * language; an empty result means the tables agree.
 */
#include "tools/content/text_tables.h"

#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "engine/json.h"

namespace content {
namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// nullopt, with `problem` set, when the file is missing or not a table.
std::optional<std::vector<std::string>> ReadTable(const std::filesystem::path& file,
                                                  std::string* problem) {
    // The problem pointer must not be null here, as it is written without a check.
    std::optional<std::string> text = ReadFile(file);
    if (!text) {
        *problem = "missing";
        return std::nullopt;
    }
    std::optional<engine::Json> json = engine::parse_json(*text);
    if (!json || !json->is_object()) {
        *problem = "not a JSON object";
        return std::nullopt;
    }
    auto txts = json->find("txts");
    if (txts == json->end() || !txts->is_array()) {
        *problem = "no \"txts\" array";
        return std::nullopt;
    }
    std::vector<std::string> table;
    for (const auto& entry : *txts) {
        // The table holds one string for each entry already passed, so its size is the index of
        // the bad one.
        if (!entry.is_string()) {
            *problem = "entry " + std::to_string(table.size()) + " is not a string";
            return std::nullopt;
        }
        table.push_back(entry.get<std::string>());
    }
    return table;
}

// The argument indices a text formats, e.g. {0} and {1,-5} give {0, 1}.
std::multiset<std::string> Placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{(\d+)[^{}]*\})");
    std::multiset<std::string> found;
    // A multiset ignores order but counts repeats. For the key "{0} of {1}" the translation "{1}:
    // {0}" matches, while "{0}" or "{0} {0} {1}" does not.
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        found.insert((*it)[1].str());
    return found;
}

}  // namespace

// English must stay first, because CheckTextTables starts its comparison at index 1.
const std::vector<std::string>& TextTableFiles() {
    static const std::vector<std::string> files = {
        "en.json", "ar.json", "de.json", "es.json",     "fr.json",    "hu.json",
        "id.json", "it.json", "ja.json", "ko.json",     "pt.json",    "ro.json",
        "ru.json", "th.json", "vi.json", "zh_chs.json", "zh_cht.json"};
    return files;
}

std::vector<std::string> CheckTextTables(const std::filesystem::path& localizationDir) {
    std::vector<std::string> faults;
    std::string problem;
    const auto english = ReadTable(localizationDir / "en.json", &problem);
    // Without the keys there is nothing to compare with, so this is the only fault reported.
    if (!english) {
        faults.push_back("en.json: " + problem);
        return faults;
    }
    // Only the English table is checked for repeats; two keys may share a translation.
    std::set<std::string> seen;
    for (const auto& key : *english)
        if (!seen.insert(key).second)
            faults.push_back("en.json: repeated key \"" + key + "\"");
    for (size_t t = 1; t < TextTableFiles().size(); ++t) {
        const std::string& name = TextTableFiles()[t];
        const auto table = ReadTable(localizationDir / name, &problem);
        if (!table) {
            faults.push_back(name + ": " + problem);
            // An unreadable language does not keep the others from being checked.
            continue;
        }
        for (size_t i = 0; i < english->size(); ++i) {
            const std::string& key = (*english)[i];
            // Each missing entry is reported on its own: 98 entries against 100 keys give faults
            // for 98 and 99.
            if (i >= table->size()) {
                faults.push_back(name + ": no entry " + std::to_string(i) + " for \"" + key + "\"");
                continue;
            }
            const std::string& text = (*table)[i];
            // Tested first so that an empty entry is not reported a second time for its missing
            // arguments.
            if (text.empty())
                faults.push_back(name + ": empty entry " + std::to_string(i) + " for \"" + key +
                                 "\"");
            else if (Placeholders(text) != Placeholders(key))
                faults.push_back(name + ": entry " + std::to_string(i) + " \"" + text +
                                 "\" formats other arguments than \"" + key + "\"");
        }
        // The comparison also keeps the unsigned subtraction from wrapping when the table is
        // shorter.
        if (table->size() > english->size())
            faults.push_back(name + ": " + std::to_string(table->size() - english->size()) +
                             " entries beyond the English keys");
    }
    return faults;
}

}  // namespace content
