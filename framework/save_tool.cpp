#include "framework/save_tool.h"

#include "engine/log.h"

namespace game {
namespace {

constexpr std::string_view kPrivacyKey = "PrivacyFlag_Key";

struct StoreSlot {
    std::unique_ptr<engine::StoredSettings> store;
    bool missing_reported = false;
};

StoreSlot& slot() {
    static StoreSlot instance;
    return instance;
}

engine::StoredSettings* StoreOrReport() {
    auto& s = slot();
    if (!s.store && !s.missing_reported) {
        s.missing_reported = true;
        engine::log_error("SaveTool used before the stored settings were opened");
    }
    return s.store.get();
}

struct Flags {
    bool ConsentGiven = false;
    bool DataOptOut = false;
    bool Loaded = false;
};

Flags& flags() {
    static Flags instance;
    return instance;
}

}  // namespace

void SaveTool::Attach(std::unique_ptr<engine::StoredSettings> store) {
    slot().store = std::move(store);
    slot().missing_reported = false;
    // The privacy flags were read from the store before; a new store is read anew.
    PrivacyFlag::Reset();
}

void SaveTool::Open(const std::filesystem::path& file) {
    Attach(std::make_unique<engine::StoredSettings>(file));
}

void SaveTool::Detach() {
    Attach(nullptr);
}

engine::StoredSettings* SaveTool::Store() {
    return slot().store.get();
}

bool SaveTool::HasKey(std::string_view key) {
    auto* store = StoreOrReport();
    return store && store->has(key);
}

std::string SaveTool::GetString(std::string_view key, std::string_view fallback) {
    auto* store = StoreOrReport();
    return store ? store->get_string(key, fallback) : std::string(fallback);
}

bool SaveTool::HasText(std::string_view key) {
    auto* store = StoreOrReport();
    return store && store->has_string(key);
}

std::string SaveTool::GetAsText(std::string_view key) {
    auto* store = StoreOrReport();
    return store ? store->get_as_text(key) : std::string();
}

void SaveTool::SetString(std::string_view key, std::string_view value) {
    if (auto* store = StoreOrReport())
        store->set_string(key, value);
}

void SaveTool::Save() {
    if (auto* store = StoreOrReport())
        store->save();
}

void SaveTool::DeleteKey(std::string_view key) {
    auto* store = StoreOrReport();
    if (store && store->has(key))
        store->delete_key(key);
}

void PrivacyFlag::Load() {
    auto& f = flags();
    f.Loaded = true;
    if (!SaveTool::HasKey(kPrivacyKey)) {
        f.ConsentGiven = false;
        f.DataOptOut = false;
        Write();
        return;
    }
    const std::string text = SaveTool::GetString(kPrivacyKey);
    // Parts other than exactly "1" read as false; a value without a comma has
    // no second part, so the opt-out reads as not set.
    const size_t comma = text.find(',');
    const std::string_view first = std::string_view(text).substr(0, comma);
    std::string_view second;
    if (comma != std::string::npos) {
        second = std::string_view(text).substr(comma + 1);
        second = second.substr(0, second.find(','));
    }
    f.ConsentGiven = first == "1";
    f.DataOptOut = second == "1";
}

void PrivacyFlag::Write() {
    const auto& f = flags();
    std::string text;
    text += f.ConsentGiven ? '1' : '0';
    text += ',';
    text += f.DataOptOut ? '1' : '0';
    SaveTool::SetString(kPrivacyKey, text);
    SaveTool::Save();
}

bool PrivacyFlag::IsConsentGiven() {
    if (!flags().Loaded)
        Load();
    return flags().ConsentGiven;
}

void PrivacyFlag::SetFirstFlag() {
    if (!flags().Loaded)
        Load();
    flags().ConsentGiven = true;
    Write();
}

bool PrivacyFlag::IsSecondFlagSet() {
    if (!flags().Loaded)
        Load();
    return flags().DataOptOut;
}

void PrivacyFlag::SetSecondFlag() {
    if (!flags().Loaded)
        Load();
    flags().DataOptOut = true;
    Write();
}

void PrivacyFlag::Reset() {
    flags() = Flags{};
}

}  // namespace game
