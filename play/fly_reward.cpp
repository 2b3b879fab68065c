/*
 * Shows a reward panel, waits for the continue tap, plays it out and tells the caller it has
 * closed. The manager's ShowReward takes a pooled or new panel and wraps the caller's callback so
 * that the panel returns to the pool afterwards. The panel pops in; Close then starts the way out,
 * whose timer hides it and runs that callback. With no panel to use, the callback still runs,
 * straight away. One lazily made manager keeps the pool, which holds handles, so panels destroyed
 * with their scene drop out of it.
 */
#include "play/fly_reward.h"

#include "bundles/address_local.h"
#include "engine/engine.h"
#include "engine/timers.h"
#include "framework/debug_tool.h"
#include "framework/input_manager.h"
#include "framework/localized_text.h"
#include "play/core_play_services.h"
#include "play/fly_coin.h"
#include "play/play_assets.h"
#include "play/water_hooks.h"

namespace game {
namespace {

std::unique_ptr<FlyRewardManager>& ManagerSlot() {
    static std::unique_ptr<FlyRewardManager> manager;
    return manager;
}

// The gain held back from display is shown now.
void ConsumeCaches(int coins, int undo, int addBottle) {
    IUserProperties& properties = CorePlayServices::UserProperties();
    properties.Coin().ConsumeCache(coins);
    properties.Undo().ConsumeCache(undo);
    properties.AddBottle().ConsumeCache(addBottle);
}

}  // namespace

engine::RectTransform* FlyRewardParent() {
    return FlyObjects::Panel();
}

FlyRewardManager& FlyReward::Instance() {
    auto& slot = ManagerSlot();
    // Tested on each call, so after Reset the next caller gets a new manager with an empty pool.
    if (!slot)
        slot = std::make_unique<FlyRewardManager>();
    return *slot;
}

void FlyRewardManager::Reset() {
    ManagerSlot().reset();
}

void FlyReward::Init() {
    engine::Object& root = object();
    anim = root.get_component<engine::Animation>();
    alphaHelper = root.find_component<ParticleSystemAlphaHelper>("AnimLayer/eff");
    reward_3_layer = root.find_component<RewardGroupsViewCtr>("AnimLayer/reward_3_layer");
    btnContinue = root.find("AnimLayer/btnContinue");
    btnContinueCanvasGroup =
        btnContinue ? btnContinue->get_component<engine::CanvasGroup>() : nullptr;
    LanguageFreeCmpt::Add(&root);
    // Hidden until PopIn, so a new panel does not show its template contents.
    root.set_active(false);
    if (alphaHelper)
        alphaHelper->Init();
    rewardTypes.clear();
    rewardCounts.clear();
    if (btnContinue)
        InputManger::AddClick(*btnContinue, [this](engine::Object&) { Close(); });
}

void FlyReward::ShowReward(int coins, int undo, int addBottle, std::function<void()> end) {
    ConsumeCaches(coins, undo, addBottle);
    onClosed = std::move(end);
    // The row's order differs from the parameters': ShowReward(100, 1, 2) gives counts {100, 2,
    // 1}, and each count must stay at the index of its type.
    rewardTypes = {RewardType::Coin, RewardType::ItemAdd, RewardType::ItemUndo};
    rewardCounts = {coins, addBottle, undo};
    if (reward_3_layer)
        reward_3_layer->SetInfoByTypeAndCount(rewardTypes, rewardCounts);
    PopIn();
}

void FlyReward::SetButtonTakesTouches(bool on) {
    if (btnContinueCanvasGroup) {
        btnContinueCanvasGroup->set_interactable(on);
        btnContinueCanvasGroup->set_blocks_raycasts(on);
    }
}

void FlyReward::PopIn() {
    busy_ = true;
    closing_ = false;
    SetButtonTakesTouches(true);
    object().set_active(true);
    const float d = PlayClip(kPopIn);
    if (alphaHelper)
        alphaHelper->DOFade(0, 1, d);
}

void FlyReward::Close() {
    // A second tap while the panel leaves changes nothing.
    if (!busy_ || closing_)
        return;
    closing_ = true;
    WaterHooks::Audio().PlaySound(GameSounds::RewardFadeOut());
    SetButtonTakesTouches(false);
    const float d = PlayClip(kPopOut);
    if (alphaHelper)
        alphaHelper->DOFade(1, 0, d);
    // The wait is the clip's own length, or kMissingClipSeconds without one, so the panel still
    // closes when its animation is missing.
    engine::Engine::current().timers().after_seconds(object(), d, [this] {
        object().set_active(false);
        busy_ = false;
        closing_ = false;
        // Taken out, with the flags already cleared, before the call: the callback finds the panel
        // idle and may set a new onClosed without replacing the function that is running.
        auto done = std::move(onClosed);
        onClosed = nullptr;
        if (done)
            done();
    });
}

float FlyReward::PlayClip(const std::string& name) {
    if (!anim || !anim->clip(name)) {
        DebugTool::LogError(DebugTag::FlyReward, "AnimClip is null");
        return kMissingClipSeconds;
    }
    if (anim->is_playing())
        anim->stop();
    anim->play(name);
    return static_cast<float>(anim->length(name));
}

FlyReward* FlyRewardManager::GetPanel() {
    // Handles to destroyed panels are discarded on the way: with A alive and B gone, the list [A,
    // B] loses both and A is returned.
    while (!freePanels.empty()) {
        engine::Handle<FlyReward> last = freePanels.back();
        freePanels.pop_back();
        if (FlyReward* panel = last.get())
            return panel;
    }
    if (!panelRect.get())
        panelRect = engine::Handle<engine::RectTransform>(FlyRewardParent());
    engine::RectTransform* parent = panelRect.get();
    if (!parent) {
        DebugTool::LogError(DebugTag::FlyReward, "no layer for the reward panel");
        return nullptr;
    }
    FlyReward* panel =
        PlayAssets::MakeComponent<FlyReward>(AddressLocal::RewardPanel, parent->object());
    if (panel)
        panel->Init();
    return panel;
}

void FlyRewardManager::ReleasePanel(FlyReward& panel) {
    freePanels.emplace_back(panel);
}

void FlyRewardManager::ShowReward(int coins, int undo, int addBottle, std::function<void()> end) {
    FlyReward* panel = GetPanel();
    if (!panel) {
        // Nothing to show it on: the gain is shown at once and the caller goes on.
        ConsumeCaches(coins, undo, addBottle);
        if (end)
            end();
        return;
    }
    engine::Handle<FlyReward> handle(*panel);
    // `end` runs before the release, so a reward it opens itself takes another panel rather than
    // this one. The panel may be gone by then, hence the handle.
    panel->ShowReward(coins, undo, addBottle, [handle, end = std::move(end)] {
        if (end)
            end();
        if (FlyReward* p = handle.get())
            FlyReward::Instance().ReleasePanel(*p);
    });
}

}  // namespace game
