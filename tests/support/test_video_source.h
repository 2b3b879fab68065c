#pragma once
// A rewarded-video source for tests: ready or not, and answering each shown video with a
// reward, a skip or nothing until the test says so. One object serves the page's ad
// service and the UI's video state, so both see the same readiness.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "play/core_play_services.h"
#include "ui/video_status.h"

namespace testing_support {

class TestVideoSource {
public:
    enum class Answer { Reward, Skip, Hold };

    struct State {
        bool ready = true;
        Answer answer = Answer::Reward;
        std::vector<std::string> shown;
        std::vector<std::function<void(bool)>> held;
        std::vector<std::function<void(bool)>> listeners;
    };

    // Registers both faces; CorePlayServices::Reset and RewardVideo::Reset take them back.
    static std::shared_ptr<State> Install(bool ready = true) {
        auto state = std::make_shared<State>();
        state->ready = ready;
        game::CorePlayServices::SetAds(std::make_unique<Ads>(state));
        game::RewardVideo::SetSource(std::make_unique<Source>(state));
        return state;
    }

    // Changes readiness and tells the UI, as a loaded or spent video would.
    static void SetReady(State& state, bool ready) {
        state.ready = ready;
        for (auto& listener : state.listeners)
            listener(ready);
    }

    // Answers the videos held so far.
    static void Finish(State& state, bool rewarded) {
        auto held = std::move(state.held);
        state.held.clear();
        for (auto& done : held)
            done(rewarded);
    }

private:
    class Ads : public game::ICorePlayAds {
    public:
        explicit Ads(std::shared_ptr<State> state) : state_(std::move(state)) {}
        bool HasRewardVideo() override { return state_->ready; }
        void ShowBanner() override {}
        void TryShowInterstitial(const std::string&, std::function<void(bool)> done) override {
            if (done)
                done(false);
        }
        void ShowRewardVideo(const std::string& placement,
                             std::function<void(bool)> done) override {
            state_->shown.push_back(placement);
            if (!done)
                return;
            if (!state_->ready || state_->answer == Answer::Skip)
                done(false);
            else if (state_->answer == Answer::Reward)
                done(true);
            else
                state_->held.push_back(std::move(done));
        }

    private:
        std::shared_ptr<State> state_;
    };

    class Source : public game::IRewardVideoSource {
    public:
        explicit Source(std::shared_ptr<State> state) : state_(std::move(state)) {}
        bool HasVAD() override { return state_->ready; }
        void RegisterRewardVideoEvent(std::function<void(bool)> callback) override {
            state_->listeners.push_back(std::move(callback));
        }

    private:
        std::shared_ptr<State> state_;
    };
};

}  // namespace testing_support
