#pragma once
// Game audio that writes down the asset name of every sound asked for, whatever the
// player's settings.

#include <string>
#include <vector>

#include "play/water_hooks.h"

namespace testing_support {

class RecordingAudio : public game::IGameAudio {
public:
    explicit RecordingAudio(std::vector<std::string>& played) : played_(played) {}
    void PlaySound(const game::AudioAddress& address) override {
        played_.push_back(address.assetName);
    }
    void Vibrate(game::VibrateStrength) override {}

private:
    std::vector<std::string>& played_;
};

}  // namespace testing_support
