/*
 * Puts translated text on labels and redoes it when the language changes. A map beside the labels
 * remembers each one's key, its arguments and whether it needs translating. SetLocalizedText fills
 * that record as it shows the text; a LanguagesCmpt collects the labels under one object and
 * replays their records in the new language. LanguageFreeCmpt ties such a tracker to an object: it
 * subscribes to the language event, borrows a tracker from the pool and gives it back when
 * destroyed. A text that cannot be formatted is logged and the label keeps what it showed.
 */
#include "framework/localized_text.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>

#include "framework/debug_tool.h"
#include "framework/h_size_fitter_with_limit_bound.h"

namespace game {
namespace {

// `owner` tells whether the entry still belongs to the label at its address, as a new label may be
// created where a dead one was.
struct Entry {
    engine::Handle<engine::Label> owner;
    LabelLocalization fields;
};

std::unordered_map<const engine::Label*, Entry>& entries() {
    static std::unordered_map<const engine::Label*, Entry> map;
    return map;
}

std::vector<std::unique_ptr<LanguagesCmpt>>& pool() {
    static std::vector<std::unique_ptr<LanguagesCmpt>> stack = [] {
        std::vector<std::unique_ptr<LanguagesCmpt>> s;
        s.reserve(4);
        return s;
    }();
    return stack;
}

// Trackers handed out; owned here so they are never destroyed while in use.
std::unordered_map<LanguagesCmpt*, std::unique_ptr<LanguagesCmpt>>& in_use() {
    static std::unordered_map<LanguagesCmpt*, std::unique_ptr<LanguagesCmpt>> map;
    return map;
}

// Walks the tree depth first and gathers labels and the input fields' text labels separately. A
// field may be reached before or after its text label, so the two lists are only compared once the
// whole tree is read.
void CollectLabels(engine::Object& object, std::vector<engine::Handle<engine::Label>>& out,
                   std::vector<const engine::Label*>& typed) {
    if (object.is_destroyed())
        return;
    for (size_t i = 0; i < object.component_count(); ++i) {
        engine::Component& component = object.component(i);
        if (component.is_destroyed())
            continue;
        if (auto* label = dynamic_cast<engine::Label*>(&component))
            out.emplace_back(*label);
        if (auto* field = dynamic_cast<engine::InputField*>(&component))
            typed.push_back(field->text_label());
    }
    for (size_t i = 0; i < object.child_count(); ++i)
        CollectLabels(object.child(i), out, typed);
}

// Every label under `object` but the text labels of input fields: what the player typed
// is never translated (their placeholders are).
void CollectLabels(engine::Object& object, std::vector<engine::Handle<engine::Label>>& out) {
    std::vector<const engine::Label*> typed;
    CollectLabels(object, out, typed);
    std::erase_if(out, [&](const engine::Handle<engine::Label>& label) {
        return std::find(typed.begin(), typed.end(), label.get()) != typed.end();
    });
}

void CollectFitters(engine::Object& object, std::vector<HSizeFitterWithLimitBound*>& out) {
    if (object.is_destroyed())
        return;
    for (size_t i = 0; i < object.component_count(); ++i) {
        engine::Component& component = object.component(i);
        if (auto* fitter = dynamic_cast<HSizeFitterWithLimitBound*>(&component);
            fitter && !fitter->is_destroyed())
            out.push_back(fitter);
    }
    for (size_t i = 0; i < object.child_count(); ++i)
        CollectFitters(object.child(i), out);
}

// As the platform's formatter: a wider alignment is a bad format, not a huge text
// (a damaged table could otherwise ask for any amount of memory).
constexpr size_t kMaxAlignment = 1000000;

// True only when the whole text is one unsigned number: "12" passes, while an empty text, "-1", "
// 1" and "1x" do not.
bool ParseIndex(std::string_view text, size_t& index) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

std::string_view TranslateStateName(TranslateState state) {
    switch (state) {
        case TranslateState::UnSure:
            return "UnSure";
        case TranslateState::Required:
            return "Required";
        case TranslateState::NotRequired:
            return "NotRequired";
    }
    return {};
}

// Replaces {index} or {index,width} by the argument of that number; a malformed item or an index
// with no argument gives nullopt. With the argument "ab", {0,5} puts three spaces before it and
// {0,-5} three after it. Doubled braces come out as single ones.
std::optional<std::string> FormatText(const std::string& format,
                                      const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out.push_back('}');
                ++i;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        const size_t close = format.find('}', i + 1);
        if (close == std::string::npos)
            return std::nullopt;
        std::string_view item(format.data() + i + 1, close - i - 1);
        std::string_view width_part;
        // The format part after the colon is dropped and has no effect. It must go before the
        // comma is looked for: in {0:#,0} the comma belongs to the format, and the item is left as
        // 0 without alignment.
        if (size_t colon = item.find(':'); colon != std::string_view::npos)
            item = item.substr(0, colon);
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            width_part = item.substr(comma + 1);
            item = item.substr(0, comma);
        }
        size_t index = 0;
        if (!ParseIndex(item, index) || index >= args.size())
            return std::nullopt;
        std::string value = args[index];
        if (!width_part.empty()) {
            // The minus sign for left alignment is cut off first, because ParseIndex takes no
            // sign; a lone "-" leaves nothing to read and fails.
            const bool left = width_part.front() == '-';
            size_t width = 0;
            if (!ParseIndex(left ? width_part.substr(1) : width_part, width) ||
                width >= kMaxAlignment)
                return std::nullopt;
            if (value.size() < width)
                value = left ? value + std::string(width - value.size(), ' ')
                             : std::string(width - value.size(), ' ') + value;
        }
        out += value;
        // The loop's own increment then steps past the closing brace. Inserted text is not
        // scanned, so braces inside an argument come out as they are.
        i = close;
    }
    return out;
}

// Finds the label's record or makes an empty one. An entry whose owner is not this label is reset,
// so a new label does not inherit the key of a dead one at the same address. The reference stays
// valid while other labels are added, since unordered_map does not move its elements.
LabelLocalization& LocalizedLabel::Of(const engine::Label& label) {
    auto& map = entries();
    auto found = map.find(&label);
    if (found != map.end() && found->second.owner.get() == &label)
        return found->second.fields;
    // A label that died leaves its entry behind; sweep them now and then.
    if (map.size() > 64 && map.size() % 64 == 0) {
        for (auto it = map.begin(); it != map.end();)
            it = it->second.owner ? std::next(it) : map.erase(it);
    }
    Entry& entry = map[&label];
    entry.owner = engine::Handle<engine::Label>(const_cast<engine::Label&>(label));
    entry.fields = {};
    return entry.fields;
}

// Takes the text shown now as the key, so call it while the label still carries its English
// wording. UnSure holds until a language change finds out whether that text is a key.
void LocalizedLabel::Init_Localization(engine::Label& label) {
    LabelLocalization& fields = Of(label);
    fields.enKey = label.text();
    fields.TransState = TranslateState::UnSure;
}

void LocalizedLabel::SetRequireTranslate(engine::Label& label, int index, const std::string& key,
                                         TextArgs args) {
    LabelLocalization& fields = Of(label);
    fields.TransState = TranslateState::Required;
    fields.enKey = key;
    fields.lankey = index;
    fields.lanObjs = std::move(args);
}

int LocalizedLabel::EntryCount() {
    return static_cast<int>(entries().size());
}

void EnhanceTextMeshPro::SetLocalizedText(engine::Label* label, const std::string& key,
                                          TextArgs args) {
    SetLocalizedTextIn(label, LocalizationManager::CurLanguage(), key, args);
}

// The record decides what a later language change does: a known key is stored as Required, an
// unknown one is shown as raw text and marked NotRequired. An empty key blanks the label and
// leaves its record untouched. During a language change `key` refers to the record's own enKey, so
// that string must not be altered while it is still read here.
void EnhanceTextMeshPro::SetLocalizedTextIn(engine::Label* label, GameLanguage language,
                                            const std::string& key, const TextArgs& args) {
    if (!label || label->is_destroyed()) {
        DebugTool::LogError(DebugTag::Localization, "tmp is null");
        return;
    }
    if (key.empty()) {
        label->set_text("");
        return;
    }
    int index = -1;
    if (!LocalizationManager::TryGetKeyIndex(key, index)) {
        SetRawTextFormat(*label, key, args);
        return;
    }
    const std::string text = LocalizationManager::TranslateIndex(index, language);
    // Stored before formatting, so a translation that fails to format keeps its key and arguments,
    // and the next language change tries again.
    LocalizedLabel::SetRequireTranslate(*label, index, key, args);
    // Without arguments the text is shown unformatted, doubled braces included; an empty list
    // still goes through FormatText, where {0} then fails.
    if (!args) {
        label->set_text(text);
        return;
    }
    std::optional<std::string> formatted = FormatText(text, *args);
    if (!formatted) {
        // English texts match their arguments by contract; a bad translation keeps the old text.
        DebugTool::LogError(DebugTag::Localization, "TranslationError! translate:" + text);
        return;
    }
    label->set_text(*formatted);
}

void EnhanceTextMeshPro::SetRawText(engine::Label& label, const std::string& text) {
    LocalizedLabel::Of(label).TransState = TranslateState::NotRequired;
    label.set_text(text);
}

void EnhanceTextMeshPro::ClearInput(engine::InputField* field) {
    if (field)
        field->SetText({});
}

void EnhanceTextMeshPro::SetRawTextFormat(engine::Label& label, const std::string& text,
                                          const TextArgs& args) {
    LocalizedLabel::Of(label).TransState = TranslateState::NotRequired;
    if (!args) {
        label.set_text(text);
        return;
    }
    std::optional<std::string> formatted = FormatText(text, *args);
    if (!formatted) {
        DebugTool::LogError(DebugTag::Localization, "TranslationError! translate:" + text);
        return;
    }
    label.set_text(*formatted);
}

LanguagesCmpt::LanguagesCmpt(engine::Object* target) {
    Texts.reserve(8);
    Reinit(target);
}

// Current starts as English because the collected texts are taken as English keys: a first call
// with another language translates, one with English does nothing.
void LanguagesCmpt::Reinit(engine::Object* target) {
    Current = GameLanguage::English;
    Texts.clear();
    Target = engine::Handle<engine::Object>(target);
    Collect();
}

// Takes a snapshot: labels added under the target later are not tracked until the next Reinit.
void LanguagesCmpt::Collect() {
    engine::Object* target = Target.get();
    if (!target || target->is_destroyed()) {
        DebugTool::LogError(DebugTag::Localization, "LanguagesCmpt gameObject is null");
        return;
    }
    CollectLabels(*target, Texts);
    for (auto& label : Texts)
        LocalizedLabel::Init_Localization(*label);
}

void LanguagesCmpt::Clear() {
    Target.reset();
    Texts.clear();
    Current = GameLanguage::English;
}

LanguagesCmpt* LanguagesCmpt::Get(engine::Object* target) {
    std::unique_ptr<LanguagesCmpt> tracker;
    if (!pool().empty()) {
        tracker = std::move(pool().back());
        pool().pop_back();
        tracker->Reinit(target);
    } else {
        tracker = std::make_unique<LanguagesCmpt>(target);
    }
    LanguagesCmpt* raw = tracker.get();
    in_use()[raw] = std::move(tracker);
    return raw;
}

void LanguagesCmpt::Release(LanguagesCmpt* tracker) {
    if (!tracker)
        return;
    auto found = in_use().find(tracker);
    // Releasing twice would hand one tracker to two owners; the second is ignored.
    if (found == in_use().end())
        return;
    tracker->Clear();
    // Ownership moves to the pool before the entry is erased; erasing first would delete the
    // tracker.
    pool().push_back(std::move(found->second));
    in_use().erase(found);
}

int LanguagesCmpt::PoolSize() {
    return static_cast<int>(pool().size());
}

void LanguagesCmpt::ResetPool() {
    pool().clear();
}

void LanguagesCmpt::OnLanguageChanged(GameLanguage language) {
    engine::Object* target = Target.get();
    if (language == Current || !target || target->is_destroyed())
        return;
    Current = language;
    for (auto& handle : Texts) {
        engine::Label* label = handle.get();
        if (!label || label->is_destroyed())
            continue;
        LabelLocalization& fields = LocalizedLabel::Of(*label);
        switch (fields.TransState) {
            // An UnSure label is settled by this call: if its text is a key it becomes Required,
            // otherwise NotRequired, and later changes skip it. A label with an empty text stays
            // UnSure.
            case TranslateState::UnSure:
            case TranslateState::Required:
                EnhanceTextMeshPro::SetLocalizedTextIn(label, language, fields.enKey,
                                                       TextArgs(fields.lanObjs));
                break;
            case TranslateState::NotRequired:
                break;
            default:
                DebugTool::LogErrorFormat(DebugTag::Localization, "TMP:{0} Illegal State:{1}",
                                          label->object().name(),
                                          std::to_string(static_cast<int>(fields.TransState)));
        }
    }
}

// The handler captures `this`, so it must be unsubscribed before the component is gone.
LanguageFreeCmpt::~LanguageFreeCmpt() {
    Detach();
}

void LanguageFreeCmpt::Add(engine::Object* object) {
    if (!object)
        return;
    object->add_component<LanguageFreeCmpt>().Init();
}

// A set TrackerPtr marks the component as initialised, so a second call does not subscribe twice.
void LanguageFreeCmpt::Init() {
    if (TrackerPtr)
        return;
    Handler =
        Delegate<GameLanguage>([this](GameLanguage language) { OnLanguageChanged(language); });
    LocalizationManager::AddLanguageChanged(Handler);
    TrackerPtr = LanguagesCmpt::Get(&object());
    // The event only reports later changes, so the language already chosen is applied here; for
    // English the tracker returns at once.
    TrackerPtr->OnLanguageChanged(LocalizationManager::CurLanguage());
}

void LanguageFreeCmpt::OnLanguageChanged(GameLanguage language) {
    if (TrackerPtr)
        TrackerPtr->OnLanguageChanged(language);
}

void LanguageFreeCmpt::Detach() {
    if (!TrackerPtr)
        return;
    LocalizationManager::RemoveLanguageChanged(Handler);
    LanguagesCmpt::Release(TrackerPtr);
    TrackerPtr = nullptr;
}

void LocalizationUtil::ApplyToTree(engine::Object* root) {
    if (!root || root->is_destroyed())
        return;
    // Shared between calls to keep its memory, and cleared at the end so no fitter pointers are
    // left over. A fitter's layout must not call ApplyToTree again, as that would change the list
    // being walked.
    static std::vector<HSizeFitterWithLimitBound*> fitters;
    CollectFitters(*root, fitters);
    for (HSizeFitterWithLimitBound* fitter : fitters) {
        fitter->set_enabled(true);
        fitter->SetLayoutHorizontal();
    }
    fitters.clear();
}

}  // namespace game
