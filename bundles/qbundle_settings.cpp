/*
 * Holds one process-wide copy of the bundle settings and the shipped version data. Load fills it
 * from two built-in JSON texts, the getters read it, and Set and Reset overwrite it. Before Load
 * or Set has run, the getters answer with the struct defaults.
 */
#include "bundles/qbundle_settings.h"

#include "bundles/builtin_resources.h"
#include "engine/json.h"
#include "framework/debug_tool.h"

namespace game {

namespace {

struct SettingsState {
    QBundleSettingsData settings;
    QBundleManifestInfo info;
};

SettingsState& State() {
    static SettingsState state;
    return state;
}

std::optional<engine::Json> ReadObject(const char* name) {
    auto text = BuiltinResources::LoadText(name);
    if (!text) {
        DebugTool::LogError(DebugTag::QBundle, std::string("missing resource ") + name);
        return std::nullopt;
    }
    // Valid JSON that is not an object, such as a bare array, is refused too, because the callers
    // look up fields by name.
    auto json = engine::parse_json(*text);
    if (!json || !json->is_object()) {
        DebugTool::LogError(DebugTag::QBundle, std::string("unreadable resource ") + name);
        return std::nullopt;
    }
    return json;
}

}  // namespace

void QBundleSettings::Load() {
    auto& state = State();
    // Starting from fresh defaults keeps values of an earlier Load or Set from surviving when a
    // resource is missing.
    state = SettingsState{};
    if (auto json = ReadObject(QBundleSettings_Name)) {
        state.settings.testServer = engine::json_get(*json, "testServer", true);
        state.settings.editorFailProbability =
            engine::json_get(*json, "editorFailProbability", 0.5f);
    }
    if (auto json = ReadObject(ManifestInfoName)) {
        state.info.version = engine::json_get(*json, "version", 1);
        state.info.sub_version = engine::json_get(*json, "sub_version", 1);
        state.info.remote_root_url = engine::json_get(*json, "remote_root_url", std::string());
    }
    // Assigned outside both branches, so the mode is remote even when the settings resource could
    // not be read.
    state.settings.bundleMode = BundleMode::Bundle_RemoteServer;
}

bool QBundleSettings::IsTestServer() {
    return State().settings.testServer;
}

float QBundleSettings::EditorFailProbability() {
    return State().settings.editorFailProbability;
}

int QBundleSettings::Version() {
    return State().info.version;
}

int QBundleSettings::Sub_Version() {
    return State().info.sub_version;
}

// The reference points into the static state, so a later Load, Set or Reset changes the text
// behind it.
const std::string& QBundleSettings::Remote_Url_Prefix() {
    return State().info.remote_root_url;
}

const QBundleSettingsData& QBundleSettings::settingSO() {
    return State().settings;
}

const QBundleManifestInfo& QBundleSettings::manifestInfo() {
    return State().info;
}

void QBundleSettings::Set(QBundleSettingsData settings, QBundleManifestInfo info) {
    State().settings = settings;
    State().info = std::move(info);
}

void QBundleSettings::Reset() {
    State() = SettingsState{};
}

}  // namespace game
