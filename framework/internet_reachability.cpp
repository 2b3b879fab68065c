/*
 * Creates the shared probe on first use and returns that same one until a reset destroys it; a
 * reference kept across a reset dangles.
 */
#include "framework/internet_reachability.h"

#include <memory>

namespace game {
namespace {

std::unique_ptr<engine::Reachability>& Current() {
    static std::unique_ptr<engine::Reachability> reachability;
    return reachability;
}

}  // namespace

engine::Reachability& InternetReachability() {
    if (!Current())
        Current() = std::make_unique<engine::Reachability>();
    return *Current();
}

void ResetInternetReachability() {
    Current().reset();
}

}  // namespace game
