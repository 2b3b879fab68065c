#pragma once
// The engine's bundle container: a table of named, typed assets and their bytes,
// read whole into memory from a file (at an offset, past the game's 16-byte file
// header) or from bytes already in memory, on the calling thread or on the thread
// pool. docs/bundle_format.md describes the bytes; BundleWriter writes them.
//
// Ownership: a Bundle owns its bytes. Asset handles observe one asset: after
// unload(true) they are empty, after unload(false) they keep the asset's bytes
// alive on their own. A handle never dangles.

#include "engine/bytes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ThreadPool;

enum class AssetType : std::uint8_t {
    Text = 1,
    Texture = 2,
    SpriteAtlas = 3,
    AudioClip = 4,
    Template = 5,
    AnimationClip = 6,
    Material = 7,
    SkeletalRig = 8,
    DependencyManifest = 9,
};

// "Text", "Texture", ...; empty for a value outside the enumeration.
std::string_view asset_type_name(AssetType type);
bool is_asset_type(std::uint8_t value);

// The game's bundle files begin with this many bytes that are not bundle data.
inline constexpr std::size_t kBundleFileHeaderSize = 16;

// One asset's bytes, shared between the bundle and the handles that keep them.
struct AssetData {
    std::string name;
    AssetType type = AssetType::Text;
    std::shared_ptr<const Bytes> storage;  // the whole bundle's bytes
    std::size_t offset = 0;
    std::size_t length = 0;

    ByteView bytes() const { return ByteView(storage->data() + offset, length); }
    std::string_view text() const {
        return std::string_view(reinterpret_cast<const char*>(storage->data()) + offset, length);
    }
};

namespace detail {
// What a handle points at; the bundle empties it on unload(true).
struct AssetSlot {
    std::shared_ptr<const AssetData> data;
};
}  // namespace detail

// Observes one loaded asset. Main thread only. Views returned by bytes() and
// text() live until the asset is unloaded; pin() keeps them as long as wanted.
class AssetHandle {
public:
    AssetHandle() = default;

    bool valid() const { return slot_ && slot_->data; }
    explicit operator bool() const { return valid(); }

    // Empty name, Text type and empty views once the handle is empty.
    const std::string& name() const;
    AssetType type() const { return valid() ? slot_->data->type : AssetType::Text; }
    ByteView bytes() const { return valid() ? slot_->data->bytes() : ByteView(); }
    std::string_view text() const { return valid() ? slot_->data->text() : std::string_view(); }
    std::shared_ptr<const AssetData> pin() const { return valid() ? slot_->data : nullptr; }

private:
    friend class Bundle;
    explicit AssetHandle(std::shared_ptr<detail::AssetSlot> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<detail::AssetSlot> slot_;
};

struct BundleEntry {
    std::string name;
    AssetType type = AssetType::Text;
    std::uint64_t offset = 0;  // from the start of the bundle data
    std::uint64_t length = 0;
};

class Bundle {
public:
    // The bundle data starts `offset` bytes into the file. Null, with `error` set,
    // when the file cannot be read or its bytes are not a valid bundle.
    static std::unique_ptr<Bundle> load_from_file(const std::filesystem::path& file,
                                                  std::uint64_t offset = 0,
                                                  std::string* error = nullptr);
    static std::unique_ptr<Bundle> load_from_memory(Bytes data, std::string* error = nullptr);

    // Unloads with its loaded assets.
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    const std::vector<BundleEntry>& entries() const { return entries_; }
    const BundleEntry* find(std::string_view name) const;
    std::size_t data_size() const { return storage_ ? storage_->size() : 0; }

    // Main thread. An empty handle when the asset is missing, of another type, or
    // the bundle was unloaded. Loading the same asset twice shares one slot.
    AssetHandle load_asset(std::string_view name, AssetType type);
    // Every asset of the type, in table order.
    std::vector<AssetHandle> load_all_assets(AssetType type);

    // Frees the bundle's bytes. With `unload_loaded_assets` every handle given
    // out goes empty; without it they keep their assets (and the bytes under them).
    void unload(bool unload_loaded_assets);
    bool is_unloaded() const { return !storage_; }

private:
    Bundle() = default;
    static std::unique_ptr<Bundle> parse(std::shared_ptr<const Bytes> data, std::string* error);

    std::shared_ptr<const Bytes> storage_;
    std::vector<BundleEntry> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
    std::map<std::string, std::shared_ptr<detail::AssetSlot>, std::less<>> given_;
};

// A load running on the thread pool.
class BundleLoadRequest {
public:
    static std::unique_ptr<BundleLoadRequest> start(ThreadPool& pool, std::filesystem::path file,
                                                    std::uint64_t offset = 0);
    static std::unique_ptr<BundleLoadRequest> start_from_memory(ThreadPool& pool, Bytes data);

    bool is_done() const;
    // The bundle, or null when it failed; waits for the worker when it is still
    // running (a synchronous load finishing an asynchronous one). Once only.
    std::unique_ptr<Bundle> take();
    // Why the load failed; valid after take().
    const std::string& error() const { return error_; }

private:
    struct Outcome {
        std::unique_ptr<Bundle> bundle;
        std::string error;
    };
    BundleLoadRequest() = default;
    std::future<std::shared_ptr<Outcome>> future_;
    std::string error_;
    bool taken_ = false;
};

// Builds bundle data (and the game's bundle files with their header).
class BundleWriter {
public:
    // False when the name is empty, longer than 65535 bytes or already added.
    bool add(std::string name, AssetType type, Bytes data);
    bool add_text(std::string name, std::string_view text, AssetType type = AssetType::Text);
    std::size_t size() const { return assets_.size(); }

    // The bundle data alone: what load_from_memory takes.
    Bytes data() const;
    // The 16-byte file header, then the data.
    Bytes file_bytes() const;
    // Writes a temp file beside `file` and renames it over `file`, so a reader
    // never sees half a bundle. False, with `error` set, on any failure.
    bool write_file(const std::filesystem::path& file, bool with_header = true,
                    std::string* error = nullptr) const;

private:
    struct Pending {
        std::string name;
        AssetType type;
        Bytes data;
    };
    std::vector<Pending> assets_;
};

// The dependency graph of a set of bundles: the text of a DependencyManifest
// asset, {"bundles": {"a.u3d": ["b.u3d", ...], ...}}.
class BundleDependencies {
public:
    // nullopt when the text is not of that form.
    static std::optional<BundleDependencies> parse(std::string_view text);
    std::string to_text() const;

    void set(std::string bundle, std::vector<std::string> dependencies);
    // Direct dependencies in their listed order; empty for an unknown bundle.
    const std::vector<std::string>& direct_dependencies(std::string_view bundle) const;
    std::vector<std::string> bundles() const;

private:
    std::map<std::string, std::vector<std::string>, std::less<>> graph_;
};

}  // namespace engine
