#pragma once
// The interface language: one text table per language, looked up by key. A key
// is the English wording the game's code and views carry; a text that is no key
// is shown as it is.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/delegate.h"

namespace game {

enum class GameLanguage {
    English = 0,
    Arabic,
    German,
    Spanish,
    French,
    Hungarian,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Portuguese,
    Romanian,
    Russian,
    Thai,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
};

std::string_view GameLanguageName(GameLanguage language);

class LanguageData {
public:
    LanguageData(GameLanguage language, std::string code, std::string displayName)
        : Language(language), Code(std::move(code)), DisplayName(std::move(displayName)) {}

    // Loads the table once; a table that fails shows the English texts.
    void EnsureLoaded();
    // Null until loaded.
    const std::vector<std::string>* Texts() const { return Table.get(); }

    const GameLanguage Language;
    const std::string Code;
    const std::string DisplayName;

private:
    friend class LocalizationManager;
    std::shared_ptr<const std::vector<std::string>> Table;
};

class LocalizationManager {
public:
    static constexpr const char* LocalizationBundle = "local/localization";
    static constexpr const char* kStoreKey = "LocalizationManagerKey";

    // Reads a table's text by bundle id and asset name; nullopt when missing. The
    // asset bundles register it at start-up (they sit above this layer).
    using TableLoader =
        std::function<std::optional<std::string>(const std::string&, const std::string&)>;
    // Adds characters to the default font ahead of use.
    using FontPrimer = std::function<void(std::string_view)>;
    static void SetTableLoader(TableLoader loader);
    static void SetFontPrimer(FontPrimer primer);

    static void Init();
    static std::string Translate(const std::string& key);
    static bool TryGetKeyIndex(const std::string& key, int& index);
    static std::string TranslateIndex(int index, GameLanguage language);
    static void SetLanguage(GameLanguage language);
    static GameLanguage CurLanguage();
    static std::vector<GameLanguage> GetLanguages();
    static std::string GetLanguageName(GameLanguage language);
    static void AddLanguageChanged(const Delegate<GameLanguage>& handler);
    static void RemoveLanguageChanged(const Delegate<GameLanguage>& handler);
    static GameLanguage GetDeviceLanguage();
    static void LoadSavedLanguage();
    static void SaveLanguage();
    static LanguageData* DefaultLanguageData();
    static void SetDefaultLanguageData(LanguageData* data);
    // Null for a value outside the table.
    static LanguageData* Find(GameLanguage language);

    // The characters English adds to the default font: printable ASCII but space, and "×".
    static const std::string& EnglishFontCharacters();

    // Back to before Init: no tables, English, no handlers, default loader (tests).
    static void Reset();
};

}  // namespace game
