#include "sdk/native/native_plugin_desktop.h"

#include <algorithm>
#include <fstream>

namespace sdk::native {
namespace {

bool StaysBelowRoot(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name())
        return false;
    return std::none_of(path.begin(), path.end(),
                        [](const auto& part) { return part == ".." || part.empty(); });
}

}  // namespace

std::string NativeUtil::GetMcc() {
    return {};
}

AdIdFetcher::AdIdFetcher(engine::MainThreadQueue& main_queue, std::string answer)
    : main_queue_(main_queue), answer_(std::move(answer)) {}

void AdIdFetcher::requestAdvertisingId(std::shared_ptr<AdIdCallback> callback) {
    if (!callback)
        return;
    main_queue_.post(
        [callback = std::move(callback), answer = answer_] { callback->onResult(answer); });
}

AssetLoader::AssetLoader(std::filesystem::path root) : root_(std::move(root)) {}

std::vector<std::uint8_t> AssetLoader::LoadAssetFileByAndroidSync(const std::string& path,
                                                                  std::int64_t offset) const {
    const std::filesystem::path relative(path);
    if (offset < 0 || !StaysBelowRoot(relative))
        return {};
    std::ifstream in(root_ / relative, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff size = in.tellg();
    if (size < 0 || offset > size)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size - offset));
    in.seekg(offset);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return {};
    return bytes;
}

}  // namespace sdk::native
