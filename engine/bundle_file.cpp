/*
 * Reads, hands out and writes bundles of named assets. Loads from a file or from memory both end
 * in Bundle::parse, which checks the whole table once, so that later code can use offsets and
 * lengths unchecked. Assets are never copied out: each handle points at a slot, the slot at an
 * AssetData, and that at the bundle's shared bytes, so emptying a slot empties all handles on it.
 * BundleLoadRequest runs the same loads on a worker and passes the result back through a future.
 * BundleWriter lays out the bytes that parse expects, so the two must change together.
 */
#include "engine/bundle_file.h"

#include "engine/json.h"
#include "engine/thread_pool.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <system_error>

namespace engine {

namespace {

constexpr std::array<std::uint8_t, 4> kDataMagic = {'C', 'S', 'B', 'D'};
constexpr std::array<std::uint8_t, 4> kFileMagic = {'C', 'S', 'B', 'H'};
constexpr std::uint32_t kFormatVersion = 1;
// Magic, format version, entry count and table size, four bytes each.
constexpr std::size_t kDataHeaderSize = 16;
constexpr std::size_t kEntryFixedSize = 20;  // type, reserved, name length, offset, length
// Far above any real bundle; keeps a damaged count from reserving gigabytes.
constexpr std::uint32_t kMaxEntries = 1u << 20;

// Starts at the last byte, the most significant one: 2C 01 gives 0x012C = 300. The caller must
// have checked that the bytes are there.
std::uint64_t read_le(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

void write_le(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void set_error(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

std::optional<Bytes> read_file_from(const std::filesystem::path& file, std::uint64_t offset,
                                    std::string* error) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        set_error(error, "cannot open " + file.string() + ": " + std::strerror(errno));
        return std::nullopt;
    }
    Bytes data;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long end = ok ? std::ftell(f) : -1;
    // An offset equal to the file's length passes and gives empty data, which parse then refuses
    // as too short for a header.
    if (end < 0 || static_cast<std::uint64_t>(end) < offset) {
        ok = false;
    } else {
        data.resize(static_cast<std::size_t>(static_cast<std::uint64_t>(end) - offset));
        ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 &&
             std::fread(data.data(), 1, data.size(), f) == data.size();
    }
    std::fclose(f);
    if (!ok) {
        set_error(error, "cannot read " + file.string() + " from byte " + std::to_string(offset));
        return std::nullopt;
    }
    return data;
}

}  // namespace

std::string_view asset_type_name(AssetType type) {
    switch (type) {
        case AssetType::Text:
            return "Text";
        case AssetType::Texture:
            return "Texture";
        case AssetType::SpriteAtlas:
            return "SpriteAtlas";
        case AssetType::AudioClip:
            return "AudioClip";
        case AssetType::Template:
            return "Template";
        case AssetType::AnimationClip:
            return "AnimationClip";
        case AssetType::Material:
            return "Material";
        case AssetType::SkeletalRig:
            return "SkeletalRig";
        case AssetType::DependencyManifest:
            return "DependencyManifest";
    }
    return "";
}

bool is_asset_type(std::uint8_t value) {
    // Has to match the enumerators: parse relies on it before casting a raw byte to AssetType, so
    // a new type needs this range and asset_type_name extended too.
    return value >= 1 && value <= 9;
}

const std::string& AssetHandle::name() const {
    // Static, so that an empty handle can still return a reference.
    static const std::string empty;
    return valid() ? slot_->data->name : empty;
}

// --- Bundle

std::unique_ptr<Bundle> Bundle::load_from_file(const std::filesystem::path& file,
                                               std::uint64_t offset, std::string* error) {
    auto data = read_file_from(file, offset, error);
    if (!data)
        return nullptr;
    auto bundle = parse(std::make_shared<const Bytes>(std::move(*data)), error);
    // Only errors from parse get the file name put in front; those from read_file_from already
    // contain it.
    if (!bundle && error)
        *error = file.string() + ": " + *error;
    return bundle;
}

std::unique_ptr<Bundle> Bundle::load_from_memory(Bytes data, std::string* error) {
    return parse(std::make_shared<const Bytes>(std::move(data)), error);
}

// One bad entry rejects the whole bundle; a partly filled one is never returned.
std::unique_ptr<Bundle> Bundle::parse(std::shared_ptr<const Bytes> data, std::string* error) {
    const Bytes& b = *data;
    if (b.size() < kDataHeaderSize ||
        !std::equal(kDataMagic.begin(), kDataMagic.end(), b.begin())) {
        set_error(error, "not bundle data");
        return nullptr;
    }
    const auto version = static_cast<std::uint32_t>(read_le(&b[4], 4));
    const auto count = static_cast<std::uint32_t>(read_le(&b[8], 4));
    const auto table_size = read_le(&b[12], 4);
    if (version != kFormatVersion) {
        set_error(error, "unknown bundle format version " + std::to_string(version));
        return nullptr;
    }
    // The size check above keeps this subtraction from wrapping below zero. The count is limited
    // before reserve() uses it.
    if (count > kMaxEntries || table_size > b.size() - kDataHeaderSize) {
        set_error(error, "table of contents larger than the bundle");
        return nullptr;
    }
    const std::uint64_t data_start = kDataHeaderSize + table_size;
    std::unique_ptr<Bundle> bundle(new Bundle());
    bundle->entries_.reserve(count);
    std::size_t at = kDataHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Here and at the name check, at never passes data_start, so the unsigned difference is
        // the room left in the table.
        if (data_start - at < kEntryFixedSize) {
            set_error(error, "table of contents ends inside entry " + std::to_string(i));
            return nullptr;
        }
        BundleEntry entry;
        // Within an entry the type is at byte 0, the name length at 2, the offset at 4, the data
        // length at 12 and the name at 20. Byte 1 is reserved and not looked at.
        const std::uint8_t type = b[at];
        const auto name_length = static_cast<std::size_t>(read_le(&b[at + 2], 2));
        entry.offset = read_le(&b[at + 4], 8);
        entry.length = read_le(&b[at + 12], 8);
        at += kEntryFixedSize;
        if (data_start - at < name_length || name_length == 0) {
            set_error(error, "bad name in entry " + std::to_string(i));
            return nullptr;
        }
        entry.name.assign(reinterpret_cast<const char*>(&b[at]), name_length);
        at += name_length;
        if (!is_asset_type(type)) {
            set_error(error, "unknown asset type " + std::to_string(type) + " of " + entry.name);
            return nullptr;
        }
        entry.type = static_cast<AssetType>(type);
        // Compares the length with the room after the offset, because offset + length could wrap
        // around. In a bundle of 100 bytes, an asset at 90 may have up to 10 bytes. An empty asset
        // may sit right at the end.
        if (entry.offset < data_start || entry.offset > b.size() ||
            entry.length > b.size() - entry.offset) {
            set_error(error, "asset " + entry.name + " lies outside the bundle");
            return nullptr;
        }
        // The index holds positions in entries_, so size() must be read before the push_back. The
        // name is copied here because the entry is moved away afterwards.
        if (!bundle->index_.emplace(entry.name, bundle->entries_.size()).second) {
            set_error(error, "asset " + entry.name + " listed twice");
            return nullptr;
        }
        bundle->entries_.push_back(std::move(entry));
    }
    // Moving the shared pointer does not move the bytes. A non-null storage_ is what marks the
    // bundle as loaded.
    bundle->storage_ = std::move(data);
    return bundle;
}

Bundle::~Bundle() {
    // After an earlier unload(false) this does nothing to the handles that were kept, as given_ is
    // empty by then.
    unload(true);
}

// Still works after unload, which keeps the table. The pointer leads into entries_ and lives as
// long as the bundle.
const BundleEntry* Bundle::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

AssetHandle Bundle::load_asset(std::string_view name, AssetType type) {
    if (!storage_)
        return {};
    const BundleEntry* entry = find(name);
    if (!entry || entry->type != type)
        return {};
    // given_ owns the slot too, so an asset stays loaded when its last handle is gone, and a later
    // load finds it here.
    auto given = given_.find(name);
    if (given != given_.end())
        return AssetHandle(given->second);
    auto data = std::make_shared<AssetData>();
    data->name = entry->name;
    data->type = entry->type;
    // Shares the bytes of the whole bundle, so a single kept asset, however small, holds all of
    // them in memory.
    data->storage = storage_;
    data->offset = static_cast<std::size_t>(entry->offset);
    data->length = static_cast<std::size_t>(entry->length);
    auto slot = std::make_shared<detail::AssetSlot>();
    slot->data = std::move(data);
    given_.emplace(entry->name, slot);
    return AssetHandle(std::move(slot));
}

std::vector<AssetHandle> Bundle::load_all_assets(AssetType type) {
    std::vector<AssetHandle> found;
    for (const auto& entry : entries_) {
        // Goes through load_asset, so these handles share slots with those given out before. After
        // unload the list still has one handle for each matching entry, but all are empty.
        if (entry.type == type)
            found.push_back(load_asset(entry.name, type));
    }
    return found;
}

void Bundle::unload(bool unload_loaded_assets) {
    if (unload_loaded_assets) {
        // Handles share the slot, not the data, so this one reset empties every copy of them. An
        // asset held through pin() lives on with its bytes.
        for (auto& [name, slot] : given_)
            slot->data.reset();
    }
    // After unload(false) the handles alone own their slots, and no later unload can reach them.
    given_.clear();
    // Drops the bundle's own share; the memory is released once no AssetData refers to it either.
    storage_.reset();
}

// --- BundleLoadRequest

std::unique_ptr<BundleLoadRequest> BundleLoadRequest::start(ThreadPool& pool,
                                                            std::filesystem::path file,
                                                            std::uint64_t offset) {
    std::unique_ptr<BundleLoadRequest> request(new BundleLoadRequest());
    // The job captures the path and offset but not the request, so the worker touches none of its
    // members; the outcome comes back only through the future.
    request->future_ = pool.submit([file = std::move(file), offset] {
        auto outcome = std::make_shared<Outcome>();
        outcome->bundle = Bundle::load_from_file(file, offset, &outcome->error);
        return outcome;
    });
    return request;
}

std::unique_ptr<BundleLoadRequest> BundleLoadRequest::start_from_memory(ThreadPool& pool,
                                                                        Bytes data) {
    std::unique_ptr<BundleLoadRequest> request(new BundleLoadRequest());
    // Held by shared pointer so that copying the job does not copy the bundle's bytes. The job
    // moves them out, so it must run only once.
    auto shared = std::make_shared<Bytes>(std::move(data));
    request->future_ = pool.submit([shared] {
        auto outcome = std::make_shared<Outcome>();
        outcome->bundle = Bundle::load_from_memory(std::move(*shared), &outcome->error);
        return outcome;
    });
    return request;
}

bool BundleLoadRequest::is_done() const {
    // taken_ is tested first because get() leaves the future without a state, and waiting on such
    // a future is undefined.
    return taken_ || future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::unique_ptr<Bundle> BundleLoadRequest::take() {
    if (taken_)
        return nullptr;
    // Set before get(), so a load that throws also counts as taken: later calls return null and
    // is_done() stays true.
    taken_ = true;
    try {
        auto outcome = future_.get();
        error_ = std::move(outcome->error);
        return std::move(outcome->bundle);
    } catch (const std::exception& e) {
        // get() rethrows an exception stored by the job; it becomes an ordinary load error here.
        error_ = e.what();
        return nullptr;
    }
}

// --- BundleWriter

bool BundleWriter::add(std::string name, AssetType type, Bytes data) {
    // The table stores the name length in two bytes, and parse refuses an empty name.
    if (name.empty() || name.size() > std::numeric_limits<std::uint16_t>::max())
        return false;
    // Parse would reject a bundle that lists a name twice. The scan covers all earlier assets, so
    // the total cost grows with the square of their number.
    for (const auto& asset : assets_) {
        if (asset.name == name)
            return false;
    }
    assets_.push_back({std::move(name), type, std::move(data)});
    return true;
}

bool BundleWriter::add_text(std::string name, std::string_view text, AssetType type) {
    return add(std::move(name), type, to_bytes(text));
}

// Adds up the table first, because each entry states where its data will lie. One asset named "a"
// with 5 bytes makes a table of 21 bytes, data at offset 16 + 21 = 37 and 42 bytes in all.
Bytes BundleWriter::data() const {
    std::size_t table_size = 0;
    std::size_t data_size = 0;
    for (const auto& asset : assets_) {
        table_size += kEntryFixedSize + asset.name.size();
        data_size += asset.data.size();
    }
    // Made from the magic and sized once: g++ 12 at -O3 misreads a first insert into an
    // empty vector as an overflow.
    Bytes out(kDataMagic.begin(), kDataMagic.end());
    out.reserve(kDataHeaderSize + table_size + data_size);
    write_le(out, kFormatVersion, 4);
    write_le(out, assets_.size(), 4);
    write_le(out, table_size, 4);
    // Counted from the start of the bundle data, so the offsets are the same with or without a
    // file header.
    std::uint64_t offset = kDataHeaderSize + table_size;
    for (const auto& asset : assets_) {
        out.push_back(static_cast<std::uint8_t>(asset.type));
        out.push_back(0);
        write_le(out, asset.name.size(), 2);
        write_le(out, offset, 8);
        write_le(out, asset.data.size(), 8);
        out.insert(out.end(), asset.name.begin(), asset.name.end());
        offset += asset.data.size();
    }
    // Must follow the same order as the table loop, or the offsets written there would point at
    // other assets' bytes.
    for (const auto& asset : assets_)
        out.insert(out.end(), asset.data.begin(), asset.data.end());
    return out;
}

// Magic, version and payload length take 4 + 4 + 8 = 16 bytes, equal to kBundleFileHeaderSize: the
// offset to give load_from_file for such a file.
Bytes BundleWriter::file_bytes() const {
    Bytes payload = data();
    Bytes out(kFileMagic.begin(), kFileMagic.end());
    out.reserve(kBundleFileHeaderSize + payload.size());
    write_le(out, kFormatVersion, 4);
    write_le(out, payload.size(), 8);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bool BundleWriter::write_file(const std::filesystem::path& file, bool with_header,
                              std::string* error) const {
    const Bytes bytes = with_header ? file_bytes() : data();
    std::error_code ec;
    // The error code is not looked at here: a missing directory makes the fopen below fail, which
    // is reported.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".writing";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        set_error(error, "cannot create " + temp.string() + ": " + std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first.
    // The file is closed even after a failed write, and before the rename.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::filesystem::remove(temp, ec);
        set_error(error, "cannot write " + temp.string());
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        set_error(error, "cannot move " + temp.string() + " over " + file.string());
        return false;
    }
    return true;
}

// --- BundleDependencies

std::optional<BundleDependencies> BundleDependencies::parse(std::string_view text) {
    // Sorted: a package may list many thousand bundles.
    auto json = parse_sorted_json(text);
    // Other keys beside "bundles" are ignored, but one list with a wrong element refuses the whole
    // text.
    if (!json || !json->is_object())
        return std::nullopt;
    auto bundles = json->find("bundles");
    if (bundles == json->end() || !bundles->is_object())
        return std::nullopt;
    BundleDependencies result;
    for (auto it = bundles->begin(); it != bundles->end(); ++it) {
        if (!it->is_array())
            return std::nullopt;
        std::vector<std::string> list;
        for (const auto& dependency : *it) {
            if (!dependency.is_string())
                return std::nullopt;
            list.push_back(dependency.get<std::string>());
        }
        result.graph_[it.key()] = std::move(list);
    }
    return result;
}

std::string BundleDependencies::to_text() const {
    // The same text as an ordered object would give: the graph is sorted by name too.
    SortedJson bundles = SortedJson::object();
    for (const auto& [bundle, list] : graph_)
        bundles[bundle] = list;
    SortedJson root = SortedJson::object();
    root["bundles"] = std::move(bundles);
    return dump_json(root, 2);
}

void BundleDependencies::set(std::string bundle, std::vector<std::string> dependencies) {
    // Replaces the bundle's whole list; nothing is appended to an earlier one.
    graph_[std::move(bundle)] = std::move(dependencies);
}

const std::vector<std::string>& BundleDependencies::direct_dependencies(
    std::string_view bundle) const {
    // Lets an unknown bundle return a reference too, so it looks the same as a bundle with an
    // empty list. A reference to a real list shows the new contents after set() on that bundle.
    static const std::vector<std::string> none;
    auto it = graph_.find(bundle);
    return it == graph_.end() ? none : it->second;
}

// Sorted by name, as the map is. A bundle that appears only as a dependency of others is not
// included.
std::vector<std::string> BundleDependencies::bundles() const {
    std::vector<std::string> names;
    for (const auto& [bundle, list] : graph_)
        names.push_back(bundle);
    return names;
}

}  // namespace engine
