#pragma once
// Texts on screen that follow the language: every label remembers the key it
// shows and its format arguments, so trackers can translate it again when the
// player changes language.

#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/object.h"
#include "framework/delegate.h"
#include "framework/localization_manager.h"

namespace game {

using TextArgs = std::optional<std::vector<std::string>>;

enum class TranslateState {
    // The key was taken from the label's authored text and is not confirmed.
    UnSure = 0,
    Required = 1,
    // Raw text, never translated.
    NotRequired = 2,
};

std::string_view TranslateStateName(TranslateState state);

// "{0}", "{1,-5}", "{0:N}" replaced by the argument of that index ("{{" and "}}"
// are single braces). Nullopt for an index beyond the arguments, an alignment of a
// million or more, or a lone brace.
std::optional<std::string> FormatText(const std::string& format,
                                      const std::vector<std::string>& args);

// The localisation fields of a label, kept beside it for as long as it lives.
struct LabelLocalization {
    std::string enKey;
    int lankey = 0;
    TextArgs lanObjs;
    TranslateState TransState = TranslateState::UnSure;
};

class LocalizedLabel {
public:
    static LabelLocalization& Of(const engine::Label& label);
    // The key is the label's current text, not yet confirmed.
    static void Init_Localization(engine::Label& label);
    static void SetRequireTranslate(engine::Label& label, int index, const std::string& key,
                                    TextArgs args);
    // Entries of labels that are gone (tests).
    static int EntryCount();
};

class EnhanceTextMeshPro {
public:
    static void SetLocalizedText(engine::Label* label, const std::string& key, TextArgs args = {});
    static void SetLocalizedTextIn(engine::Label* label, GameLanguage language,
                                   const std::string& key, const TextArgs& args);
    static void SetRawText(engine::Label& label, const std::string& text);
    static void SetRawTextFormat(engine::Label& label, const std::string& text,
                                 const TextArgs& args);
    // Empties a text input field (its value-changed listeners hear of it).
    static void ClearInput(engine::InputField* field);
};
// The name the forms' code uses.
using EnhanceText = EnhanceTextMeshPro;

// Tracks the labels under one object (those that exist when it is made) and
// translates them again on a language change. Pooled, never destroyed.
class LanguagesCmpt {
public:
    explicit LanguagesCmpt(engine::Object* target);

    static LanguagesCmpt* Get(engine::Object* target);
    static void Release(LanguagesCmpt* tracker);
    static int PoolSize();
    // Drops the pool (tests).
    static void ResetPool();

    void Reinit(engine::Object* target);
    void Clear();
    void OnLanguageChanged(GameLanguage language);

    GameLanguage Language() const { return Current; }
    size_t TrackedCount() const { return Texts.size(); }

private:
    void Collect();

    GameLanguage Current = GameLanguage::English;
    engine::Handle<engine::Object> Target;
    std::vector<engine::Handle<engine::Label>> Texts;
};

// For objects outside the views (toasts, the launch screen): follows the
// language on its own.
class LanguageFreeCmpt : public engine::Component {
public:
    ~LanguageFreeCmpt() override;
    static void Add(engine::Object* object);
    void Init();
    void OnLanguageChanged(GameLanguage language);
    LanguagesCmpt* Tracker() const { return TrackerPtr; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void awake() override { Init(); }
    void on_destroy() override { Detach(); }

private:
    void Detach();

    LanguagesCmpt* TrackerPtr = nullptr;
    Delegate<GameLanguage> Handler;
};

class LocalizationUtil {
public:
    // Re-fits the widths under `root` (inactive parts included) after its texts
    // changed, so they follow the new text lengths in this frame.
    static void ApplyToTree(engine::Object* root);
};

}  // namespace game
