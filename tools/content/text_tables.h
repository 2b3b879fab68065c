#pragma once
// The check of the game's text tables: every language's table must answer every
// key of the English one, in the form the localisation manager reads
// ({"txts": [...]}), with the same format placeholders as the English text.

#include <filesystem>
#include <string>
#include <vector>

namespace content {

// The table file names the game asks for, English first.
const std::vector<std::string>& TextTableFiles();

// One message per fault (missing or unreadable table, missing entry, an entry
// whose placeholders differ from the English text, repeated English text);
// empty when every table is complete.
std::vector<std::string> CheckTextTables(const std::filesystem::path& localizationDir);

}  // namespace content
