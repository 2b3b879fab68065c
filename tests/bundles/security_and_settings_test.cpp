/*
 * Checks the MD5 check codes, the removal of the file header, the settings resources and the host
 * object of the bundle system. Digests are compared across three routes, from memory, from a file
 * and from a file on a worker, which must agree. The settings tests write JSON resources into the
 * package folder before calling Load, and the settings are then read through static getters.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "bundle_test_fixture.h"
#include "engine/engine.h"
#include "bundles/qbundle_mono.h"
#include "bundles/qbundle_security.h"
#include "bundles/qbundle_settings.h"

namespace bundles_test {
namespace {

using game::QBundleSecurity;

TEST(QBundleSecurity, CheckCodesAreUpperCaseHexOfTheMd5) {
    EXPECT_EQ(QBundleSecurity::Md5Hex(engine::Bytes{}), "D41D8CD98F00B204E9800998ECF8427E");
    const auto abc = engine::to_bytes("abc");
    EXPECT_EQ(QBundleSecurity::GetCheckCode(abc), "900150983CD24FB0D6963F7D28E17F72");
    for (char c : QBundleSecurity::Md5Hex(abc))
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
}

TEST(QBundleSecurity, FileDigestsAgreeAndFailOnMissingFiles) {
    engine::Engine engine;  // the asynchronous digests run on its workers
    testing_support::TempDir dir;
    engine::Bytes data(100000);
    // The cast keeps the low eight bits, so the pattern wraps: index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    WriteFile(dir / "f.u3d", data);
    WriteFile(dir / "empty.u3d", {});
    EXPECT_EQ(QBundleSecurity::FileMd5Hex(dir / "f.u3d"), QBundleSecurity::Md5Hex(data));
    EXPECT_EQ(QBundleSecurity::FileMd5HexAsync(dir / "f.u3d").get(), QBundleSecurity::Md5Hex(data));
    // An empty file has a valid digest, the one for zero bytes; a missing file gives no value.
    // Callers can tell the two apart.
    EXPECT_EQ(QBundleSecurity::FileMd5HexAsync(dir / "empty.u3d").get(),
              "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_FALSE(QBundleSecurity::FileMd5Hex(dir / "none"));
    EXPECT_FALSE(QBundleSecurity::FileMd5HexAsync(dir / "none").get());
}

TEST(QBundleSecurity, StripHeaderDropsSixteenBytes) {
    // Exactly 16 bytes leave an empty body, which is a success; 17 leave one byte; 15 are too few
    // for a header and give no value.
    engine::Bytes header(16, 1);
    EXPECT_EQ(QBundleSecurity::StripHeader(header), engine::Bytes{});
    header.push_back(9);
    EXPECT_EQ(QBundleSecurity::StripHeader(header), engine::Bytes{9});
    EXPECT_FALSE(QBundleSecurity::StripHeader(engine::Bytes(15, 0)));
}

class BundleSettingsTest : public BundleFixture {};

TEST_F(BundleSettingsTest, LoadsBothResourcesAndForcesTheRemoteMode) {
    // The file asks for bundle mode 0, but the mode read back at the end is the remote server one,
    // so the loaded value does not win.
    WriteFile(
        PackageDir() / "resources/QBundleSettings.json",
        engine::to_bytes("{\"testServer\":false,\"bundleMode\":0,\"editorFailProbability\":0.25}"));
    WriteFile(PackageDir() / "resources/QBundleSettings_Android.json",
              engine::to_bytes("{\"version\":4,\"sub_version\":7,\"remote_root_url\":\"r\"}"));
    game::QBundleSettings::Load();
    EXPECT_FALSE(game::QBundleSettings::IsTestServer());
    EXPECT_FLOAT_EQ(game::QBundleSettings::EditorFailProbability(), 0.25f);
    EXPECT_EQ(game::QBundleSettings::Version(), 4);
    EXPECT_EQ(game::QBundleSettings::Sub_Version(), 7);
    EXPECT_EQ(game::QBundleSettings::Remote_Url_Prefix(), "r");
    EXPECT_EQ(game::QBundleSettings::settingSO().bundleMode, game::BundleMode::Bundle_RemoteServer);
}

// With no files, Load logs an error and leaves the defaults: test server on and both version
// numbers at 1.
TEST_F(BundleSettingsTest, MissingResourcesKeepTheDefaults) {
    game::QBundleSettings::Load();
    EXPECT_TRUE(game::QBundleSettings::IsTestServer());
    EXPECT_EQ(game::QBundleSettings::Version(), 1);
    EXPECT_EQ(game::QBundleSettings::Sub_Version(), 1);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "missing resource QBundleSettings"));
}

TEST_F(BundleSettingsTest, TheHostObjectIsMadeOnceAndSurvivesSceneLoads) {
    engine::Object& host = game::QBundleMono::GetHostObject();
    EXPECT_EQ(host.name(), "QBundle");
    EXPECT_EQ(&game::QBundleMono::Instance(), host.get_component<game::QBundleMono>());
    // The address is compared, so a host destroyed and made again would not pass by name alone.
    // The frame after the scene load lets work put off to a frame run first.
    engine_->scene().load_scene();
    Frames(1);
    EXPECT_EQ(&game::QBundleMono::GetHostObject(), &host);
}

}  // namespace
}  // namespace bundles_test
