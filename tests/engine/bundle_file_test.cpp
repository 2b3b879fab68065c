/*
 * Tests the bundle container: writing named, typed assets, reading them back from memory or a
 * file, and refusing damaged data. Most tests start from one small sample bundle and then alter
 * its bytes, unload it or load it on a worker thread. They also pin down how long an asset lives:
 * a handle follows its bundle, while a pin keeps the asset by itself. The last tests cover the
 * separate JSON text that lists which bundles depend on which, including its speed for a very long
 * list.
 */
#include "engine/bundle_file.h"

#include "engine/main_queue.h"
#include "engine/thread_pool.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

namespace {

using engine::AssetType;
using engine::Bundle;
using engine::BundleWriter;
using engine::Bytes;

// The assets cover text, binary data and no data at all. The zero byte in the middle of the binary
// one would expose code that treats contents as a C string.
BundleWriter sample_writer() {
    BundleWriter writer;
    EXPECT_TRUE(writer.add_text("Assets/a.json", "{\"a\":1}"));
    EXPECT_TRUE(writer.add("Assets/b.png", AssetType::Texture, Bytes{1, 2, 3, 0, 255}));
    EXPECT_TRUE(writer.add("Assets/empty.txt", AssetType::Text, Bytes{}));
    return writer;
}

TEST(BundleFile, RoundTripsFromMemoryAndFromFileAtTheHeaderOffset) {
    testing_support::TempDir dir;
    const BundleWriter writer = sample_writer();
    ASSERT_TRUE(writer.write_file(dir / "x.u3d"));
    // A file is the in-memory data behind an extra header, which is why loading from a file takes
    // an offset and loading from memory does not.
    EXPECT_EQ(std::filesystem::file_size(dir / "x.u3d"),
              writer.data().size() + engine::kBundleFileHeaderSize);

    std::string error;
    auto from_file = Bundle::load_from_file(dir / "x.u3d", engine::kBundleFileHeaderSize, &error);
    ASSERT_TRUE(from_file) << error;
    auto from_memory = Bundle::load_from_memory(writer.data());
    ASSERT_TRUE(from_memory);
    // Both ways of loading must give the same result, so they share one set of checks.
    for (Bundle* bundle : {from_file.get(), from_memory.get()}) {
        ASSERT_EQ(bundle->entries().size(), 3u);
        EXPECT_EQ(bundle->entries()[1].name, "Assets/b.png");
        EXPECT_EQ(bundle->load_asset("Assets/a.json", AssetType::Text).text(), "{\"a\":1}");
        auto png = bundle->load_asset("Assets/b.png", AssetType::Texture);
        EXPECT_EQ(Bytes(png.bytes().begin(), png.bytes().end()), (Bytes{1, 2, 3, 0, 255}));
        auto empty = bundle->load_asset("Assets/empty.txt", AssetType::Text);
        // An empty asset still has a valid handle; empty text alone does not mean that the asset
        // is missing.
        EXPECT_TRUE(empty.valid());
        EXPECT_TRUE(empty.text().empty());
    }
    // Read at offset 0 the header is not bundle data.
    EXPECT_FALSE(Bundle::load_from_file(dir / "x.u3d", 0, &error));
}

TEST(BundleFile, MissingAssetOrWrongTypeGivesAnEmptyHandle) {
    auto bundle = Bundle::load_from_memory(sample_writer().data());
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->load_asset("Assets/none", AssetType::Text));
    // The name exists, but the requested type must match as well.
    EXPECT_FALSE(bundle->load_asset("Assets/b.png", AssetType::Text));
    EXPECT_EQ(bundle->load_all_assets(AssetType::Texture).size(), 1u);
}

TEST(BundleFile, HandlesGoEmptyOrKeepTheirAssetOnUnload) {
    auto bundle = Bundle::load_from_memory(sample_writer().data());
    auto first = bundle->load_asset("Assets/a.json", AssetType::Text);
    // With false the bundle closes to new loads, while handles given out earlier keep working.
    bundle->unload(false);
    EXPECT_TRUE(bundle->is_unloaded());
    EXPECT_EQ(first.text(), "{\"a\":1}");  // kept after an unload that keeps objects
    EXPECT_FALSE(bundle->load_asset("Assets/a.json", AssetType::Text));

    auto again = Bundle::load_from_memory(sample_writer().data());
    auto second = again->load_asset("Assets/a.json", AssetType::Text);
    // Copies of a handle must notice the unload too, not just the handle that load_asset returned.
    auto copy = second;
    again.reset();  // destruction unloads everything
    EXPECT_FALSE(second.valid());
    EXPECT_FALSE(copy.valid());
    // A handle whose asset is gone can still be asked for its text and name, and answers with
    // empty ones.
    EXPECT_TRUE(second.text().empty());
    EXPECT_TRUE(second.name().empty());
}

TEST(BundleFile, PinnedAssetOutlivesAnUnloadOfEverything) {
    auto bundle = Bundle::load_from_memory(sample_writer().data());
    // The handle is a temporary that ends with this statement, so from here on the pin alone keeps
    // the asset.
    auto pinned = bundle->load_asset("Assets/a.json", AssetType::Text).pin();
    bundle.reset();
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->text(), "{\"a\":1}");
}

// Takes the data by value, so the caller's good bytes stay unchanged. at() throws if the position
// lies outside the data.
Bytes patched(Bytes data, std::size_t at, std::uint8_t value) {
    data.at(at) = value;
    return data;
}

TEST(BundleFile, RejectsDamagedData) {
    const Bytes good = sample_writer().data();
    Bytes truncated(good.begin(), good.end() - 1);
    Bytes duplicate;
    {
        // Written by hand: the writer refuses a second asset of the same name.
        BundleWriter one;
        one.add_text("n", "x");
        duplicate = one.data();
        // Repeat the single entry in a two-entry table.
        Bytes entry(duplicate.begin() + 16, duplicate.begin() + 16 + 21);
        Bytes two(duplicate.begin(), duplicate.begin() + 16);
        // Byte 8 is the low byte of the entry count and byte 12 that of the table size: two
        // entries of 21 bytes make 42.
        two[8] = 2;
        two[12] = 42;
        two.insert(two.end(), entry.begin(), entry.end());
        two.insert(two.end(), entry.begin(), entry.end());
        two.push_back('x');
        // Each entry stores its asset's position in eight bytes, lowest first, from its fifth byte
        // on. The longer table moves the data to 16 + 42 = 58, so both entries point there and the
        // repeated name is the only thing wrong.
        for (int i = 0; i < 8; ++i)
            two[16 + 4 + i] = two[16 + 21 + 4 + i] = (i == 0) ? 58 : 0;
        duplicate = two;
    }
    struct Case {
        const char* what;
        Bytes data;
    };
    // The offsets follow the layout above. Bytes 11 and 15 are the highest bytes of the count and
    // the table size, so 0x7f makes either about 2.1 billion. Byte 16 + 11 is the highest byte of
    // the first entry's position.
    const Case cases[] = {
        {"empty", Bytes{}},
        {"bad magic", patched(good, 0, 'X')},
        {"unknown version", patched(good, 4, 9)},
        {"huge count", patched(good, 11, 0x7f)},
        {"table past the end", patched(good, 15, 0x7f)},
        {"unknown type", patched(good, 16, 42)},
        {"zero type", patched(good, 16, 0)},
        {"asset past the end", truncated},
        {"offset far away", patched(good, 16 + 11, 0x7f)},
        {"duplicate name", duplicate},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Bundle::load_from_memory(c.data, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(BundleFile, WriterRefusesBadNames) {
    BundleWriter writer;
    EXPECT_FALSE(writer.add_text("", "x"));
    EXPECT_TRUE(writer.add_text("a", "x"));
    EXPECT_FALSE(writer.add_text("a", "y"));
    EXPECT_FALSE(writer.add_text(std::string(70000, 'n'), "y"));
    // Refused assets leave the writer as it was, so only "a" is counted.
    EXPECT_EQ(writer.size(), 1u);
}

TEST(BundleFile, MissingFileAndShortFileFail) {
    testing_support::TempDir dir;
    std::string error;
    EXPECT_FALSE(Bundle::load_from_file(dir / "none.u3d", 16, &error));
    EXPECT_NE(error.find("none.u3d"), std::string::npos);
    // The stream is a temporary, so the file is written and closed before the next line. Its four
    // bytes end before offset 16.
    std::ofstream(dir / "short.u3d") << "tiny";
    EXPECT_FALSE(Bundle::load_from_file(dir / "short.u3d", 16, &error));
}

TEST(BundleFile, LoadsOnThePoolAndATakeWaitsForTheWorker) {
    testing_support::TempDir dir;
    ASSERT_TRUE(sample_writer().write_file(dir / "x.u3d"));
    // Declared before the pool, which refers to it, so it is destroyed after the pool. The test
    // does not run the queue's tasks, so loading must finish without them.
    engine::MainThreadQueue queue;
    engine::ThreadPool pool(queue, 2);
    auto request = engine::BundleLoadRequest::start(pool, dir / "x.u3d", 16);
    auto bundle = request->take();  // may not be done yet: take waits
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(request->is_done());
    EXPECT_FALSE(request->take());  // once only
    EXPECT_EQ(bundle->load_asset("Assets/a.json", AssetType::Text).text(), "{\"a\":1}");

    auto failing = engine::BundleLoadRequest::start(pool, dir / "none.u3d", 16);
    EXPECT_FALSE(failing->take());
    // A failed load shows as an empty result from take(), and the reason stays available in the
    // request.
    EXPECT_FALSE(failing->error().empty());

    auto memory = engine::BundleLoadRequest::start_from_memory(pool, sample_writer().data());
    // Spins without taking, so is_done() has to turn true by itself while the worker runs.
    while (!memory->is_done()) {
    }
    EXPECT_TRUE(memory->take());
}

TEST(BundleFile, DependencyTextRoundTripsAndRejectsOtherShapes) {
    engine::BundleDependencies graph;
    graph.set("local/a.u3d", {"local/b.u3d", "local/c.u3d"});
    // A bundle without dependencies is listed with an empty array and must survive the round trip.
    graph.set("local/b.u3d", {});
    auto parsed = engine::BundleDependencies::parse(graph.to_text());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->direct_dependencies("local/a.u3d"),
              (std::vector<std::string>{"local/b.u3d", "local/c.u3d"}));
    // An unknown bundle gives an empty list, the same answer as a bundle without dependencies.
    EXPECT_TRUE(parsed->direct_dependencies("local/zzz.u3d").empty());
    // In order: no text, an array at the top, no "bundles" member, an array in its place, a string
    // instead of a list, and a list holding a number.
    for (const char* bad : {"", "[]", "{}", "{\"bundles\":[]}", "{\"bundles\":{\"a\":\"b\"}}",
                            "{\"bundles\":{\"a\":[1]}}"}) {
        EXPECT_FALSE(engine::BundleDependencies::parse(bad)) << bad;
    }
}

// A package may list any number of bundles: reading them must not look each new name up
// against every one before it (50,000 took over a minute that way).
TEST(BundleFile, AManyThousandBundleDependencyTextReadsQuickly) {
    constexpr int kBundles = 50000;
    std::string text = "{\"bundles\":{";
    for (int i = 0; i < kBundles; ++i) {
        // Builds a chain in which each bundle depends on the next: the first entry is
        // "local/b0.u3d":["local/b1.u3d"], and the last has an empty list.
        const std::string next = "\"local/b" + std::to_string(i + 1) + ".u3d\"";
        text += (i ? ",\"local/b" : "\"local/b") + std::to_string(i) + ".u3d\":[" +
                (i + 1 < kBundles ? next : "") + "]";
    }
    text += "}}";
    // Started after the text is built, so only the parsing is timed.
    const auto start = std::chrono::steady_clock::now();
    const auto parsed = engine::BundleDependencies::parse(text);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->bundles().size(), static_cast<std::size_t>(kBundles));
    EXPECT_EQ(parsed->direct_dependencies("local/b7.u3d"),
              (std::vector<std::string>{"local/b8.u3d"}));
    // A generous limit meant for slow machines. Comparing each name with those before it would
    // take about 1.25 billion comparisons for 50,000 names.
    EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace
