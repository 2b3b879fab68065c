#pragma once
// The bundle system's build settings: test or live content server, and the
// version numbers of the manifest shipped in the package.

#include <string>

namespace game {

enum class BundleMode { Editor = 0, Bundle_LocalServer = 1, Bundle_RemoteServer = 2 };

struct QBundleSettingsData {
    bool testServer = true;
    BundleMode bundleMode = BundleMode::Editor;
    float editorFailProbability = 0.5f;
};

struct QBundleManifestInfo {
    int version = 1;
    int sub_version = 1;
    std::string remote_root_url;
};

class QBundleSettings {
public:
    static constexpr const char* QBundleSettings_Name = "QBundleSettings";
    static constexpr const char* ManifestInfoName = "QBundleSettings_Android";

    // Reads both resources; a missing or bad one is logged and leaves its defaults.
    static void Load();
    static bool IsTestServer();
    static float EditorFailProbability();
    static int Version();
    static int Sub_Version();
    static const std::string& Remote_Url_Prefix();

    static const QBundleSettingsData& settingSO();
    static const QBundleManifestInfo& manifestInfo();
    // Tests set the values directly.
    static void Set(QBundleSettingsData settings, QBundleManifestInfo info);
    static void Reset();
};

}  // namespace game
