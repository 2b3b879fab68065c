/*
 * Plays the coin burst for a gain: a panel is taken from a stack or instantiated, its coins appear
 * at a start point and fly one after another to a coin target, whose text counts up once the first
 * one lands. A request goes from the manager to a panel, which updates the coin counter and text
 * at once and leaves the timed part to a routine and tweens. Panels, targets and images may vanish
 * during those waits, so later steps reach them through handles and check for null. A panel
 * returns to the stack only after the caller's end callback has run.
 */
#include "play/fly_coin.h"

#include <algorithm>
#include <string>
#include <utility>

#include "bundles/address_local.h"
#include "bundles/res_manager.h"
#include "engine/component_tweens.h"
#include "engine/engine.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "framework/debug_tool.h"
#include "framework/localized_text.h"
#include "framework/time_manager.h"
#include "play/core_play_services.h"
#include "play/ctr_default_coin_target.h"
#include "play/water_hooks.h"
#include "ui/ui_manager.h"

namespace game {
namespace {

constexpr float kHitSoundDelay = 0.4f;
constexpr float kSoundWait = 0.01f;
constexpr float kRiseWait = 0.02f;
constexpr float kRise = 20;
constexpr float kRiseTime = 0.3f;
constexpr float kFadeInTime = 0.3333f;
constexpr float kPopTime = 0.2f;
constexpr float kSettleTime = 0.6f;
constexpr float kShrinkTime = 0.6f;
constexpr float kMoveTime = 0.55f;

const AudioAddress& FlyCoinSound() {
    static const AudioAddress address{AddressLocal::FlyCoin.bundleId,
                                      AddressLocal::FlyCoin.assetName};
    return address;
}

SingleUserData& Coins() {
    return CorePlayServices::UserProperties().Coin();
}

struct PanelState {
    engine::Handle<engine::RectTransform> panel;
};

PanelState& Panels() {
    static PanelState state;
    return state;
}

std::unique_ptr<FlyCoinManager>& ManagerSlot() {
    static std::unique_ptr<FlyCoinManager> manager;
    return manager;
}

engine::Object* Instantiate(const AssetAddress& address, engine::Object& parent) {
    BundleAsset asset = ResManager::LoadAsset(address, BundleAssetType::Template);
    if (!asset) {
        DebugTool::LogError(DebugTag::FlyEffect, "no template " + address.assetName);
        return nullptr;
    }
    return engine::instantiate_template(parent.scene(), asset, &parent);
}

// A target that is a component may go with its view while the coins fly.
class TargetRef {
public:
    explicit TargetRef(ICoinTarget* target)
        : target_(target), life_(dynamic_cast<engine::Component*>(target)) {
        component_ = dynamic_cast<engine::Component*>(target) != nullptr;
    }
    // A component target turns to null once its handle does. A target that is not a component has
    // no handle to ask, so its raw pointer is returned as given and it must outlive the flight.
    ICoinTarget* get() const { return component_ && !life_ ? nullptr : target_; }

private:
    ICoinTarget* target_;
    engine::Handle<engine::Component> life_;
    bool component_ = false;
};

}  // namespace

// --- FlyObjects

engine::RectTransform* FlyObjects::Panel() {
    PanelState& s = Panels();
    // The handle lets a panel destroyed with its scene count as absent, so the next call builds a
    // new one instead of returning a dangling pointer.
    if (engine::RectTransform* panel = s.panel.get())
        return panel;
    engine::RectTransform* layer = UIManager::IsInitialized() ? UIManager::RootEffect() : nullptr;
    if (!layer) {
        DebugTool::LogError(DebugTag::FlyEffect, "FlyObjects: no RootEffect");
        return nullptr;
    }
    engine::Object* made = Instantiate(AddressLocal::FlyObjectsPanel, layer->object());
    if (!made)
        return nullptr;
    made->set_active(true);
    auto* rect = made->get_component<engine::RectTransform>();
    if (!rect)
        rect = &made->add_component<engine::RectTransform>();
    s.panel = engine::Handle<engine::RectTransform>(rect);
    return rect;
}

void FlyObjects::Reset() {
    // Drops only the reference; the panel object itself is not destroyed here.
    Panels().panel.reset();
}

// --- FlyCoin

FlyCoinManager& FlyCoin::Instance() {
    return FlyCoinManager::Instance();
}

bool FlyCoin::Bind() {
    engine::Object& root = object();
    auto rect = [&root](const char* path) {
        engine::Object* o = root.find(path);
        return o ? o->get_component<engine::RectTransform>() : nullptr;
    };
    posRectRoot = rect("posRectRoot");
    defautPosRect = rect("defautPosRect");
    CoinRoot = rect("CoinRoot");
    engine::Object* label = root.find("posRectRoot/pos3/numText");
    numText = label ? label->get_component<engine::Label>() : nullptr;
    default_iCoinTarget = root.find("defaultTarget");
    const bool whole = posRectRoot && defautPosRect && CoinRoot && numText;
    if (!whole)
        DebugTool::LogError(DebugTag::FlyEffect, "FlyCoin: the coin panel misses a part");
    return whole;
}

// Must run once on a new panel before Fly, as GetCoin does. Parts that Bind could not find stay
// null, which is why later steps test them one by one. Both lists are cleared first, so a repeated
// call does not double them.
void FlyCoin::Init() {
    Bind();
    posRects.clear();
    coinImages.clear();
    if (posRectRoot) {
        engine::Object& slots = posRectRoot->object();
        for (std::size_t i = 0; i < slots.child_count(); ++i)
            if (auto* slot = slots.child(i).get_component<engine::RectTransform>())
                posRects.push_back(slot);
    }
    if (CoinRoot) {
        // Every image under the root, the inactive ones too, in tree order.
        std::vector<engine::Object*> open{&CoinRoot->object()};
        while (!open.empty()) {
            engine::Object* o = open.back();
            open.pop_back();
            if (o != &CoinRoot->object())
                if (auto* image = o->get_component<engine::Image>())
                    coinImages.push_back(image);
            // Children are pushed last to first, so the first child is popped next and its whole
            // subtree is visited before its siblings. The resulting order matters: AlignCoins
            // pairs image i with slot i.
            for (std::size_t i = o->child_count(); i-- > 0;)
                open.push_back(&o->child(i));
        }
    }
    defaultTarget =
        default_iCoinTarget ? default_iCoinTarget->get_component<ICoinTarget>() : nullptr;
    // Its object may not have woken yet.
    if (auto* own = dynamic_cast<CtrDefaultCoinTarget*>(defaultTarget))
        own->Bind();
    if (!defaultTarget)
        DebugTool::LogError(DebugTag::FlyEffect, "cant find default ICoinTarget");
    numberCounter.emplace(*this);
    // Launch order as indices into coinImages: image 4 starts first and image 2 last.
    coinOrder = {4, 5, 6, 3, 1, 0, 2};
    if (default_iCoinTarget)
        default_iCoinTarget->set_active(false);
}

ICoinTarget* FlyCoin::ChooseTarget(ICoinTarget* given) const {
    return given ? given : defaultTarget;
}

void FlyCoin::Fly(int amount, std::function<void()> end) {
    Fly(amount, UIManager::TryGetCoinTarget(), std::move(end));
}

void FlyCoin::Fly(int amount, ICoinTarget* target, std::function<void()> end) {
    const engine::Vec3 start = defautPosRect ? defautPosRect->position() : engine::Vec3{};
    Fly(start, amount, target, std::move(end));
}

void FlyCoin::Fly(engine::Vec3 start, int amount, std::function<void()> end) {
    Fly(start, amount, UIManager::TryGetCoinTarget(), std::move(end));
}

// The other overloads end here. Moving posRectRoot carries the slots along, and the routine then
// places the coins on them.
void FlyCoin::Fly(engine::Vec3 start, int amount, ICoinTarget* given, std::function<void()> end) {
    ICoinTarget* target = ChooseTarget(given);
    if (posRectRoot)
        posRectRoot->set_position(start);
    SingleUserData& coins = Coins();
    // Read before ConsumeCache releases the gain, so it is still the old amount. The target shows
    // it until the first coin lands; read later, it would already include the gain and the count
    // would start too high.
    const int shown = coins.GetShownCount();
    object().set_active(true);
    // The panel's own target is shown only when it is the one in use; Init leaves it hidden and
    // the routine hides it again at the end.
    if (target && target == defaultTarget && default_iCoinTarget)
        default_iCoinTarget->set_active(true);
    if (target)
        target->SetCoinTxt(shown);
    coins.ConsumeCache(amount);
    if (numText)
        EnhanceTextMeshPro::SetRawText(*numText, "+" + std::to_string(amount));
    busy = true;
    object().start_routine(BurstFlyRoutine(target, shown, amount, std::move(end)));
}

void FlyCoin::AlignCoins() {
    // The shorter list sets the limit, so surplus images or slots are left alone.
    const std::size_t n = std::min(posRects.size(), coinImages.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto* rect = coinImages[i]->object().get_component<engine::RectTransform>())
            rect->set_position(posRects[i]->position());
}

engine::Routine FlyCoin::SpinRoutine(float totalTime) {
    FlyCoinManager& manager = FlyCoinManager::Instance();
    int step = 0;
    float counted = 0;
    while (counted < totalTime) {
        for (std::size_t i = 0; i < coinImages.size(); ++i) {
            // Each image runs one frame ahead of the one before it, and the sum wraps into 1 to
            // kSpinFrames. Image 3 at step 34 gives 37 % 35 + 1 = 3.
            const int frame =
                static_cast<int>((i + static_cast<std::size_t>(step)) % kSpinFrames) + 1;
            if (const engine::Sprite* sprite = manager.CoinFrame(frame))
                coinImages[i]->set_sprite(*sprite);
        }
        step = (step + 1) % kSpinFrames;
        co_await engine::wait_seconds(kSpinStep);
        // Adds the nominal step, not measured time: 2.0 / 0.0125 makes about 160 steps, however
        // long each wait really took.
        counted += kSpinStep;
    }
}

void FlyCoin::StartCoin(int index, ICoinTarget* target, engine::Vec3 targetPos, bool first,
                        int shown, int amount) {
    engine::Image* image = coinImages[static_cast<std::size_t>(index)];
    auto* rect = image->object().get_component<engine::RectTransform>();
    if (!rect)
        return;
    image->object().set_active(true);
    engine::Tweens& tweens = engine::Tweens::current();
    engine::tween_alpha(*image, 1, kFadeInTime).set_link(*image);
    tweens.sequence()
        .append(engine::tween_local_scale(*rect, {1.1f, 1.1f, 1}, kPopTime))
        .append(engine::tween_local_scale(*rect, {1, 1, 1}, kSettleTime))
        .set_link(*rect);
    // Valid only after AlignCoins has put the image on its slot; the first movement is relative to
    // this point.
    const engine::Vec2 from = rect->anchored_position();
    engine::Handle<engine::Image> held(image);
    engine::Handle<FlyCoin> self(this);
    TargetRef ref(target);
    // Runs at landing, long after this method has returned, so it captures handles and copies
    // rather than the raw pointers.
    auto arrive = [held, self, ref, first, shown, amount] {
        FlyCoin* coin = self.get();
        ICoinTarget* t = ref.get();
        // Only the first coin drives the text. With seven images the count lasts 7 * 0.066666,
        // about 0.47 seconds, while the last coin lands about 0.4 seconds after the first. With
        // shown 120 and amount 50 the text runs from 120 to 170.
        if (coin && first && coin->numberCounter) {
            const float countTime = static_cast<float>(coin->coinImages.size()) * kItemInterval;
            coin->numberCounter->Run(
                [ref](int value) {
                    if (ICoinTarget* now = ref.get())
                        now->SetCoinTxt(value);
                },
                shown, shown + amount, countTime,
                [ref] {
                    // The final text is read from the counter again, so a change made during the
                    // count is shown too.
                    if (ICoinTarget* now = ref.get())
                        now->SetCoinTxt(Coins().GetShownCount());
                });
        }
        if (t)
            t->DoHit();
        if (engine::Image* img = held.get())
            img->object().set_active(false);
    };
    // The shrink (0.6) outlasts the move joined to it (0.55), so the landing callback is inserted
    // at its own time; appended, it would come 0.05 seconds late.
    tweens.sequence()
        .append_interval(kRiseWait)
        .append(engine::tween_anchored_position(*rect, {from.x, from.y - kRise}, kRiseTime)
                    .set_ease(engine::Ease::OutQuad))
        .append(engine::tween_local_scale(*rect, {0.8f, 0.8f, 1}, kShrinkTime))
        .join(engine::tween_position(*rect, targetPos, kMoveTime).set_ease(engine::Ease::InCubic))
        .insert_callback(kRiseWait + kRiseTime + kMoveTime, arrive)
        .set_link(*rect);
}

engine::Routine FlyCoin::BurstFlyRoutine(ICoinTarget* given, int shown, int amount,
                                         std::function<void()> end) {
    TargetRef ref(given);
    spin = object().start_routine(SpinRoutine(kSpinTime));
    AlignCoins();
    if (ICoinTarget* t = ref.get())
        t->SetOverrideCanvas(true);
    ICoinTarget* atStart = ref.get();
    // Sampled once for the whole burst: coins keep flying to this point even if the target moves
    // or disappears. Without a target it is the origin.
    const engine::Vec3 targetPos = atStart ? atStart->GetFlyTargetWorldPos() : engine::Vec3{};
    // Clears what an earlier flight left on a reused panel; StartCoin fades and scales each image
    // up from zero.
    for (engine::Image* image : coinImages) {
        image->set_alpha(0);
        if (auto* rect = image->object().get_component<engine::RectTransform>())
            rect->set_local_scale({0, 0, 1});
    }
    WaterHooks::Audio().PlaySound(FlyCoinSound());
    co_await engine::wait_seconds(kSoundWait);
    TimeManager::DelaySeconds(kHitSoundDelay, [ref] {
        if (ICoinTarget* t = ref.get())
            t->PlayHitSound();
    });
    const std::size_t count = std::min(coinOrder.size(), coinImages.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int index = coinOrder[i];
        if (index >= 0 && static_cast<std::size_t>(index) < coinImages.size())
            StartCoin(index, ref.get(), targetPos, i == 0, shown, amount);
        if (i + 1 < count)
            co_await engine::wait_seconds(kItemInterval);
    }
    // Counted from the last coin's start. With seven coins the burst ends after about 0.01 + 0.4 +
    // 1.27 = 1.68 seconds, later than both the last landing (1.28) and the end of the count
    // (1.35).
    co_await engine::wait_seconds(kItemFlyTime);
    if (ICoinTarget* t = ref.get()) {
        t->SetOverrideCanvas(false);
        t->ResetState();
    }
    if (default_iCoinTarget && ref.get() == defaultTarget)
        default_iCoinTarget->set_active(false);
    // The spin outlasts the flight; a panel taken again at once must not spin twice.
    spin.stop();
    // The panel is hidden and no longer busy before the callback runs, so the callback finds it at
    // rest.
    object().set_active(false);
    busy = false;
    if (end)
        end();
}

// --- FlyCoinManager

FlyCoinManager& FlyCoinManager::Instance() {
    auto& slot = ManagerSlot();
    if (!slot)
        slot = std::make_unique<FlyCoinManager>();
    return *slot;
}

// SpinRoutine holds a reference to the manager across its waits, so call this only when no flight
// is running.
void FlyCoinManager::Reset() {
    ManagerSlot().reset();
    FlyObjects::Reset();
}

FlyCoin* FlyCoinManager::GetCoin() {
    // Takes the panel released last and discards entries whose panel has been destroyed. The one
    // returned is off the stack, so overlapping flights each get their own.
    while (!freeCoins.empty()) {
        engine::Handle<FlyCoin> top = freeCoins.back();
        freeCoins.pop_back();
        if (FlyCoin* coin = top.get())
            return coin;
    }
    panelRect = FlyObjects::Panel();
    if (!panelRect)
        return nullptr;
    engine::Object* made = Instantiate(AddressLocal::CoinPanel, panelRect->object());
    FlyCoin* coin = made ? made->get_component<FlyCoin>() : nullptr;
    if (!coin) {
        DebugTool::LogError(DebugTag::FlyEffect, "the coin panel has no FlyCoin");
        // Removes the useless object, so repeated attempts do not pile up under the panel.
        if (made)
            made->destroy();
        return nullptr;
    }
    coin->Init();
    made->set_active(false);
    return coin;
}

// Call once for each GetCoin. There is no check for duplicates: a panel released twice would be
// handed to two flights.
void FlyCoinManager::ReleaseCoin(FlyCoin* coin) {
    if (coin)
        freeCoins.emplace_back(*coin);
}

const engine::Sprite* FlyCoinManager::CoinFrame(int frame) {
    if (!framesLoaded) {
        // Set before loading, so a missing sprite is not looked up again on every spin step. It
        // leaves an empty entry, which keeps the later frames at their index.
        framesLoaded = true;
        frames.clear();
        for (int i = 1; i <= FlyCoin::kSpinFrames; ++i) {
            std::string number = std::to_string(i);
            // Pads to three digits: 7 becomes 007 and the name Coin007.png. The subtraction is
            // unsigned, so kSpinFrames must stay below 1000.
            number.insert(0, 3 - number.size(), '0');
            frames.push_back(
                ResManager::LoadSpriteByName(FlyCoin::kCoinBundle, "Coin" + number + ".png"));
        }
    }
    if (frame < 1 || frame > static_cast<int>(frames.size()))
        return nullptr;
    const auto& sprite = frames[static_cast<std::size_t>(frame - 1)];
    // Points into frames, which does not change after loading, so it stays valid as long as the
    // manager.
    return sprite ? &*sprite : nullptr;
}

void FlyCoinManager::Run(int amount, std::function<void()> end,
                         const std::function<void(FlyCoin&, std::function<void()>)>& fly) {
    FlyCoin* coin = GetCoin();
    if (!coin) {
        // The gain must be released before the shown count is read, or the text would still lack
        // it.
        Coins().ConsumeCache(amount);
        if (ICoinTarget* target = UIManager::TryGetCoinTarget())
            target->SetCoinTxt(Coins().GetShownCount());
        if (end)
            end();
        return;
    }
    engine::Handle<FlyCoin> held(*coin);
    fly(*coin, [held, end = std::move(end)] {
        // As the panel is not yet back on the stack, a flight started from this callback gets
        // another one.
        if (end)
            end();
        if (FlyCoin* c = held.get())
            Instance().ReleaseCoin(c);
    });
}

void FlyCoinManager::FlyOneCoin(int amount, std::function<void()> end) {
    Run(amount, std::move(end),
        [amount](FlyCoin& coin, std::function<void()> done) { coin.Fly(amount, std::move(done)); });
}

void FlyCoinManager::FlyOneCoin(engine::Vec3 start, int amount, std::function<void()> end) {
    Run(amount, std::move(end), [start, amount](FlyCoin& coin, std::function<void()> done) {
        coin.Fly(start, amount, std::move(done));
    });
}

void FlyCoinManager::FlyOneCoin(int amount, ICoinTarget* target, std::function<void()> end) {
    Run(amount, std::move(end), [amount, target](FlyCoin& coin, std::function<void()> done) {
        coin.Fly(amount, target, std::move(done));
    });
}

}  // namespace game
