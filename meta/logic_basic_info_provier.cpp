/*
 * Forwards the chipset query to the native layer and the install-time query to the global game
 * data, and answers an empty session id.
 */
#include "meta/logic_basic_info_provier.h"

#include "meta/game_global_data_module.h"
#include "meta/module_registry.h"
#include "services/native/native_utils.h"

namespace game {

std::string LogicBasicInfoProvier::GetSocModelName() {
    return NativeUtils::GetSocModelName();
}

DateTime LogicBasicInfoProvier::GetInstallTime() {
    return ModuleRegistry::gameGlobalData().FirstStartDate;
}

std::string LogicBasicInfoProvier::GetSessionId() {
    return {};
}

}  // namespace game
