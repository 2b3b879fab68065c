/*
 * Keeps the interface language in one shared State: the tables, the map from text to index, the
 * chosen language and its listeners. Init loads the English table first and numbers its texts; the
 * same number is used in the other tables, so a lookup goes from key to index to the text in the
 * current language. Other tables load on first use and fall back to English. SetLanguage stores
 * the choice through SaveTool and then tells the listeners. The table loader must be registered
 * before Init, or the English table comes out empty and no key is found.
 */
#include "framework/localization_manager.h"

#include <charconv>
#include <map>
#include <unordered_map>

#include "engine/json.h"
#include "framework/debug_tool.h"
#include "framework/device_param.h"
#include "framework/save_tool.h"

namespace game {
namespace {

struct LanguageRow {
    GameLanguage language;
    const char* code;
    const char* display;
    SystemLanguage device;
    const char* name;
};

// "Pусский" starts with a Latin P, as the game has always shown it.
constexpr LanguageRow kRows[] = {
    {GameLanguage::English, "en", "English", SystemLanguage::English, "English"},
    {GameLanguage::Arabic, "ar", "العربية", SystemLanguage::Arabic, "Arabic"},
    {GameLanguage::German, "de", "Deutsch", SystemLanguage::German, "German"},
    {GameLanguage::Spanish, "es", "Español", SystemLanguage::Spanish, "Spanish"},
    {GameLanguage::French, "fr", "Français", SystemLanguage::French, "French"},
    {GameLanguage::Hungarian, "hu", "Magyar", SystemLanguage::Hungarian, "Hungarian"},
    {GameLanguage::Indonesian, "id", "Bahasa Indonesia", SystemLanguage::Indonesian, "Indonesian"},
    {GameLanguage::Italian, "it", "Italiano", SystemLanguage::Italian, "Italian"},
    {GameLanguage::Japanese, "ja", "日本語", SystemLanguage::Japanese, "Japanese"},
    {GameLanguage::Korean, "ko", "한국어", SystemLanguage::Korean, "Korean"},
    {GameLanguage::Portuguese, "pt", "Português", SystemLanguage::Portuguese, "Portuguese"},
    {GameLanguage::Romanian, "ro", "Română", SystemLanguage::Romanian, "Romanian"},
    {GameLanguage::Russian, "ru", "P\u0443\u0441\u0441\u043a\u0438\u0439", SystemLanguage::Russian,
     "Russian"},
    {GameLanguage::Thai, "th", "ภาษาไทย", SystemLanguage::Thai, "Thai"},
    {GameLanguage::Vietnamese, "vi", "Tiếng Việt", SystemLanguage::Vietnamese, "Vietnamese"},
    {GameLanguage::ChineseSimplified, "zh_chs", "简体中文", SystemLanguage::ChineseSimplified,
     "ChineseSimplified"},
    {GameLanguage::ChineseTraditional, "zh_cht", "繁體中文", SystemLanguage::ChineseTraditional,
     "ChineseTraditional"},
};

// `rows` owns the LanguageData objects; `languageMap` and the fallback set by Init only point into
// it, so the rows must outlive those pointers.
struct State {
    std::vector<std::unique_ptr<LanguageData>> rows;
    std::map<GameLanguage, LanguageData*> languageMap;
    std::unordered_map<std::string, int> keyIndex;
    LanguageData* fallback = nullptr;
    GameLanguage current = GameLanguage::English;
    MulticastEvent<GameLanguage> changed;
    LocalizationManager::TableLoader loader;
    LocalizationManager::FontPrimer primer;

    State() {
        for (const auto& row : kRows)
            rows.push_back(std::make_unique<LanguageData>(row.language, row.code, row.display));
    }
};

State& state() {
    static State s;
    return s;
}

const std::vector<std::string> kEmptyTable;

}  // namespace

std::string_view GameLanguageName(GameLanguage language) {
    for (const auto& row : kRows)
        if (row.language == language)
            return row.name;
    return {};
}

// Table is set when this returns, whether or not the load worked, so a failed load is not tried
// again and callers may dereference Table. Errors are logged here and do not reach the caller; an
// object without "txts" takes the fallback with no log.
void LanguageData::EnsureLoaded() {
    if (Table)
        return;
    State& s = state();
    try {
        std::optional<std::string> text;
        if (s.loader)
            text = s.loader(LocalizationManager::LocalizationBundle, Code + ".json");
        if (!text)
            throw std::runtime_error("no asset " + Code + ".json");
        std::optional<engine::Json> json = engine::parse_json(*text);
        if (!json || !json->is_object())
            throw std::runtime_error("not a table object");
        auto txts = json->find("txts");
        if (txts != json->end()) {
            auto table = std::make_shared<std::vector<std::string>>();
            for (const auto& entry : txts->get<std::vector<std::string>>())
                table->push_back(entry);
            // Assigned only once the whole list is read: an entry that is not a text throws
            // earlier and leaves Table null, which leads to the fallback below.
            Table = std::move(table);
        }
    } catch (const std::exception& e) {
        DebugTool::LogErrorFormat(DebugTag::Localization, "GameLanguageData:{0} Tryload:{1}", Code,
                                  std::string(e.what()));
    }
    if (!Table) {
        // English cannot fall back on itself, so it gets an empty table when its own load fails.
        // Other languages share the fallback's table rather than copy it.
        LanguageData* fallback = s.fallback;
        if (fallback && fallback != this && fallback->Table)
            Table = fallback->Table;
        else
            Table = std::make_shared<std::vector<std::string>>();
    }
}

void LocalizationManager::SetTableLoader(TableLoader loader) {
    state().loader = std::move(loader);
}
void LocalizationManager::SetFontPrimer(FontPrimer primer) {
    state().primer = std::move(primer);
}

void LocalizationManager::Init() {
    State& s = state();
    if (!s.languageMap.empty()) {
        DebugTool::LogError(DebugTag::Localization, "LocalizationManager Init twice");
        return;
    }
    for (const auto& row : s.rows)
        s.languageMap.emplace(row->Language, row.get());
    s.fallback = s.languageMap.at(GameLanguage::English);
    s.fallback->EnsureLoaded();
    const auto& english = *s.fallback->Table;
    // For the texts "Play", "Shop", "Play" the map gets Play as 0 and Shop as 1; index 2 is logged
    // and cannot be reached by key.
    for (size_t i = 0; i < english.size(); ++i) {
        // A repeated English text keeps its first index, so every key still answers.
        if (!s.keyIndex.emplace(english[i], static_cast<int>(i)).second)
            DebugTool::LogErrorFormat(DebugTag::Localization, "repeated key:{0}", english[i]);
    }
    // Comes last because it checks the stored value with Find, which needs languageMap filled.
    LoadSavedLanguage();
}

LanguageData* LocalizationManager::Find(GameLanguage language) {
    auto& map = state().languageMap;
    auto found = map.find(language);
    return found == map.end() ? nullptr : found->second;
}

bool LocalizationManager::TryGetKeyIndex(const std::string& key, int& index) {
    auto& keys = state().keyIndex;
    auto found = keys.find(key);
    index = found == keys.end() ? -1 : found->second;
    return found != keys.end();
}

// An unknown language reads the fallback table, and a negative index gives an empty text. With 3
// texts in the table and index 5, the bounds check fails and English text 5 is returned if there
// is one.
std::string LocalizationManager::TranslateIndex(int index, GameLanguage language) {
    LanguageData* data = Find(language);
    if (!data)
        data = state().fallback;
    if (!data || index < 0)
        return {};
    data->EnsureLoaded();
    if (static_cast<size_t>(index) < data->Table->size())
        return (*data->Table)[static_cast<size_t>(index)];
    // A short table shows the English text of what it lacks.
    LanguageData* english = state().fallback;
    if (english && english->Table && static_cast<size_t>(index) < english->Table->size())
        return (*english->Table)[static_cast<size_t>(index)];
    return {};
}

std::string LocalizationManager::Translate(const std::string& key) {
    int index = -1;
    if (!TryGetKeyIndex(key, index))
        return key;
    std::string text = TranslateIndex(index, CurLanguage());
    return text;
}

// The order matters: SaveLanguage writes `current`, and handlers that ask CurLanguage must already
// see the new value. Choosing the same language again still saves and calls the handlers.
void LocalizationManager::SetLanguage(GameLanguage language) {
    state().current = language;
    SaveLanguage();
    if (!state().changed.Empty())
        state().changed.Invoke(language);
}

GameLanguage LocalizationManager::CurLanguage() {
    return state().current;
}

std::vector<GameLanguage> LocalizationManager::GetLanguages() {
    std::vector<GameLanguage> languages;
    for (const auto& row : state().rows)
        if (state().languageMap.count(row->Language))
            languages.push_back(row->Language);
    return languages;
}

std::string LocalizationManager::GetLanguageName(GameLanguage language) {
    if (LanguageData* data = Find(language))
        return data->DisplayName;
    std::string_view name = GameLanguageName(language);
    DebugTool::LogError(
        DebugTag::Localization,
        "No such GetLanguageName" +
            (name.empty() ? std::to_string(static_cast<int>(language)) : std::string(name)));
    return "English";
}

void LocalizationManager::AddLanguageChanged(const Delegate<GameLanguage>& handler) {
    state().changed.Add(handler);
}

void LocalizationManager::RemoveLanguageChanged(const Delegate<GameLanguage>& handler) {
    state().changed.Remove(handler);
}

GameLanguage LocalizationManager::GetDeviceLanguage() {
    const SystemLanguage device = DeviceParamUtil::Facts().Language();
    for (const auto& row : kRows)
        if (row.device == device)
            return row.language;
    return GameLanguage::English;
}

// The choice is stored as the enum's number in decimal. "4" gives French; "4x" leaves a character
// unread and "99" has no table, so both take the device language. The change handlers are not
// called from here.
void LocalizationManager::LoadSavedLanguage() {
    State& s = state();
    if (!SaveTool::HasKey(kStoreKey)) {
        s.current = GetDeviceLanguage();
        SaveLanguage();
        return;
    }
    const std::string stored = SaveTool::GetString(kStoreKey);
    int value = -1;
    auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    // from_chars stops without an error at the first character that does not belong to the number,
    // so the end has to be compared as well.
    const bool parsed = error == std::errc() && end == stored.data() + stored.size();
    GameLanguage chosen = GetDeviceLanguage();
    if (parsed && Find(static_cast<GameLanguage>(value)))
        chosen = static_cast<GameLanguage>(value);
    s.current = chosen;
    if (chosen == GameLanguage::English && s.primer)
        s.primer(EnglishFontCharacters());
}

// Since the number is what is stored, reordering the enumerators or inserting one in the middle
// would turn a saved choice into another language.
void LocalizationManager::SaveLanguage() {
    SaveTool::SetString(kStoreKey, std::to_string(static_cast<int>(state().current)));
}

LanguageData* LocalizationManager::DefaultLanguageData() {
    return state().fallback;
}
// The pointer is not owned and must stay valid while it is the fallback. EnsureLoaded borrows its
// table only if that is already loaded.
void LocalizationManager::SetDefaultLanguageData(LanguageData* data) {
    state().fallback = data;
}

const std::string& LocalizationManager::EnglishFontCharacters() {
    static const std::string characters = [] {
        std::string text;
        // '~' is 126, so the last increment gives 127, which still fits a signed char and ends the
        // loop.
        for (char c = '!'; c <= '~'; ++c)
            text.push_back(c);
        return text + "\u00d7";
    }();
    return characters;
}

// The rows stay and only lose their tables, so LanguageData pointers remain valid. Clearing
// languageMap is what lets Init run again, as it takes a filled map for a second call.
void LocalizationManager::Reset() {
    State& s = state();
    s.languageMap.clear();
    s.keyIndex.clear();
    for (auto& row : s.rows)
        row->Table.reset();
    s.fallback = nullptr;
    s.current = GameLanguage::English;
    s.changed.Clear();
    s.loader = nullptr;
    s.primer = nullptr;
}

}  // namespace game
