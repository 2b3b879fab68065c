#pragma once
// Ends a test's game the way the game ends: settings saved, then every service the
// bundle tests bring up dropped, so the next boot starts from what is on disk.

#include "bundles/bundle_system.h"
#include "framework/event_bus.h"
#include "framework/http_post.h"
#include "framework/internet_reachability.h"
#include "framework/save_tool.h"

namespace testing_support {

inline void ShutDownGameServices() {
    game::SaveTool::Save();
    game::BundleSystem::Reset();
    game::HttpTool::ResetInstance();
    game::EventManager::ResetInstance();
    game::SaveTool::Detach();
    game::ResetInternetReachability();
}

}  // namespace testing_support
