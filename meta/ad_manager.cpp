/*
 * Puts a readiness check in front of the ads service, so a request made without a ready video ends
 * here and never reaches the service.
 */
#include "meta/ad_manager.h"

#include "play/core_play_services.h"
#include "ui/toast.h"

namespace game {

bool ADManager::HasRewardVideo() {
    return CorePlayServices::Ads().HasRewardVideo();
}

void ADManager::ShowRewardVideo(const std::string& placement, std::function<void()> onReward) {
    if (!HasRewardVideo()) {
        Toast::AddToast(ToastType::NoAD, Toast::Txt_NoAD);
        return;
    }
    CorePlayServices::Ads().ShowRewardVideo(placement,
                                            [onReward = std::move(onReward)](bool rewarded) {
                                                // An empty onReward is accepted: the video is shown
                                                // all the same.
                                                if (rewarded && onReward)
                                                    onReward();
                                            });
}

}  // namespace game
