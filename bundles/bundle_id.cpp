/*
 * Guards the step from bundle id to file path: one check reads only the id's characters, the other
 * resolves two paths on disk and compares them.
 */
#include "bundles/bundle_id.h"

#include <filesystem>

namespace game {

bool IsSafeBundleId(std::string_view bundleId) {
    if (bundleId.empty() || bundleId.size() > 512)
        return false;
    std::size_t start = 0;
    // The <= lets a trailing '/' yield one more, empty segment, so "a/" is refused while "a/b"
    // passes.
    while (start <= bundleId.size()) {
        const std::size_t end = std::min(bundleId.find('/', start), bundleId.size());
        const std::string_view segment = bundleId.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        for (char c : segment) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
            if (!plain)
                return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsPathInside(std::string_view path, std::string_view root) {
    if (path.empty() || root.empty())
        return false;
    std::error_code ec;
    const auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    const auto base = std::filesystem::weakly_canonical(std::filesystem::absolute(root, ec), ec);
    if (ec)
        return false;
    const auto relative = full.lexically_relative(base);
    // Equal paths give "." and do not count as inside; from root /data, /data2 gives "../data2"
    // and is refused.
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace game
