#pragma once
// The game's answers to the device-parameter record: the chipset from the native plug-in,
// the install's first start, and the session id.

#include <string>

#include "framework/device_param.h"

namespace game {

class LogicBasicInfoProvier final : public ILogicParamProvider {
public:
    std::string GetSocModelName() override;
    DateTime GetInstallTime() override;
    // The experiment client names sessions; until it runs there is none.
    std::string GetSessionId() override;
};

}  // namespace game
