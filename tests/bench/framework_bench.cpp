// Cost of the game server's post preparation and of deciphering a level text.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "engine/base64.h"
#include "engine/crypto.h"
#include "engine/engine.h"
#include "engine/main_queue.h"
#include "framework/http_post.h"
#include "framework/native_plugin.h"
#include "framework/text_encrypt_util.h"
#include "support/server_services.h"

namespace {

// A body of about `size` bytes, like a long feedback text.
engine::Json Body(size_t size) {
    // Whole sentences are added until the text is long enough, then it is cut to exactly `size`.
    // The JSON keys and "PV" come on top, hence the "about" above.
    std::string text;
    while (text.size() < size)
        text += "The level with the blue and green bottles is too hard for me. ";
    text.resize(size);
    return {{"QT", text}, {"PV", 1}};
}

// The model name and session are constants, but the install time is the moment of the call, so it
// differs between calls.
class Provider : public game::ILogicParamProvider {
public:
    std::string GetSocModelName() override { return "desktop"; }
    game::DateTime GetInstallTime() override { return game::DateTimeTool::Now(); }
    std::string GetSessionId() override { return "bench"; }
};

// Signs and enciphers as a post does. `fresh` rebuilds the device record every
// time (the first post of a frame); otherwise it comes from the frame's cache.
void SignAndEncipher(benchmark::State& state, bool fresh) {
    // The services, configuration, plugin and provider are all in place before the first
    // signature, and the locals among them stay alive until the loop has ended.
    testing_support::ServerServices services;
    game::GameConfig::Set(testing_support::TestServerConfig());
    engine::MainThreadQueue queue;
    game::NativePlugin::Set(game::MakeDesktopNativePlugin(queue, services.dir().path()));
    game::DeviceParamUtil::SetProvider(std::make_shared<Provider>());
    engine::Engine engine;
    // One frame is run here and none inside the loop, so without `fresh` a record cached on the
    // first pass can serve the later ones.
    engine.advance_frames(1);
    const engine::Json body = Body(4096);
    size_t bytes = 0;
    for (auto _ : state) {
        // Clearing happens inside the timed region, so its own small cost counts towards the fresh
        // case.
        if (fresh)
            game::DeviceParam::ClearCache();
        // Each pass signs a new copy, so it starts from the same unsigned body; the copy is timed
        // as well.
        engine::Json json = body;
        game::RemoteAssetsListSignatureUtil::SignParams(json);
        const std::string sent = game::PostParamEncryption::Encrypt(engine::dump_json(json));
        // Throughput is based on the enciphered output, not on the 4,096 characters of text that
        // went in.
        bytes += sent.size();
        benchmark::DoNotOptimize(sent.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_SignAndEncipher4KB(benchmark::State& state) {
    SignAndEncipher(state, false);
}
BENCHMARK(BM_SignAndEncipher4KB);

void BM_SignAndEncipher4KB_FreshDeviceRecord(benchmark::State& state) {
    SignAndEncipher(state, true);
}
BENCHMARK(BM_SignAndEncipher4KB_FreshDeviceRecord);

void BM_DecryptText64KB(benchmark::State& state) {
    // Both strings are 16 bytes long: an AES-128 key and one cipher block for the IV.
    const std::string key = "Q7wLm2Rt9XvBz4Np", iv = "h3JdK8sV1cYq6TfW";
    // Repeats the mask text over the input with XOR, then encodes the result as base64. XOR undoes
    // itself, so applying the same mask again gives back the text. The mask must not be empty, as
    // its size is the divisor.
    const auto mask = [](std::string_view text) {
        engine::Bytes out(text.begin(), text.end());
        const std::string m = game::TextEncryptUtil::GetMaskText();
        for (size_t i = 0; i < out.size(); ++i)
            out[i] ^= static_cast<std::uint8_t>(m[i % m.size()]);
        return engine::base64_encode(out);
    };
    // The transparent std::less<> lets find() take the reader's string_view without building a
    // string.
    const std::map<std::string, std::string, std::less<>> resources = {{"Encrypt/Key", mask(key)},
                                                                       {"Encrypt/IV", mask(iv)}};
    // The reader holds a reference to the local map, and an unknown path yields nullopt.
    game::TextEncryptUtil::SetResourceReader([&](std::string_view path) {
        auto it = resources.find(path);
        return it == resources.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    std::string level = "{\"levels\":[";
    for (int i = 0; level.size() < 65536; ++i)
        level +=
            "{\"id\":" + std::to_string(i) + ",\"bottles\":[[1,2,3,4],[4,3,2,1],[5,5,6,6],[],[]]},";
    // Cutting to 65,535 and adding the bracket makes exactly 65,536 bytes. The cut may fall inside
    // an entry, which does not matter here because the text is only deciphered, never parsed.
    level.resize(65535);
    level += "]";
    const auto as_view = [](std::string_view s) {
        return engine::ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    // Enciphered once before timing, so the loop measures the decryption side alone.
    const std::string cipher =
        engine::base64_encode(*engine::aes_cbc_encrypt(as_view(key), as_view(iv), as_view(level)));
    for (auto _ : state) {
        std::string plain = game::TextEncryptUtil::DecryptText(cipher);
        benchmark::DoNotOptimize(plain.data());
    }
    // Counts plain bytes, not the longer base64 text that is passed in.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * level.size()));
    // Must come before the function returns, since the installed reader refers to the local map.
    game::TextEncryptUtil::ResetResourceReader();
}
BENCHMARK(BM_DecryptText64KB);

}  // namespace
