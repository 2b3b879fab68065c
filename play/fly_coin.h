#pragma once
// Flying coins: a gain already credited to the coin counter is held back from display
// (its display cache); a burst of spinning coins pops up near the source, rises and flies
// to the coin display on screen, and the display counts up from the old to the new amount
// as the first coin lands.
//
// FlyObjects holds the fly-objects panel on the UI's effect layer; FlyCoinManager (through
// FlyCoin::Instance) keeps a stack of coin panels, one per running flight; FlyCoin is one
// panel (its template: AddressLocal::CoinPanel) and its burst.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/math2d.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "framework/number_counter.h"
#include "ui/coin_target.h"

namespace game {

class FlyCoinManager;

// The panel every flying object is drawn in, made on first use under "RootEffect".
class FlyObjects {
public:
    // Null (logged) when the UI has no effect layer or the template is missing.
    static engine::RectTransform* Panel();
    static void Reset();
};

class FlyCoin : public engine::Cloneable<FlyCoin> {
public:
    static constexpr float kItemInterval = 0.066666f;
    static constexpr float kItemFlyTime = 1.266666f;
    static constexpr float kSpinTime = 2.0f;
    static constexpr float kSpinStep = 0.0125f;
    static constexpr int kSpinFrames = 35;
    static constexpr const char* kCoinBundle = "local/sprite_flycoins";

    static FlyCoinManager& Instance();

    // Set from the template (Bind finds them by name).
    engine::Sprite defaultCoinSprite;
    engine::RectTransform* posRectRoot = nullptr;
    engine::RectTransform* defautPosRect = nullptr;
    engine::Label* numText = nullptr;
    engine::RectTransform* CoinRoot = nullptr;
    engine::Object* default_iCoinTarget = nullptr;

    // Set by Init.
    ICoinTarget* defaultTarget = nullptr;
    std::vector<engine::RectTransform*> posRects;
    std::vector<engine::Image*> coinImages;
    std::vector<int> coinOrder;
    std::optional<NumberCounter> numberCounter;

    // False (logged) when a part is missing.
    bool Bind();
    void Init();

    // Without a target: the UI manager's, else the panel's own; a missing target is the
    // panel's own. Without a start point: at defautPosRect.
    void Fly(int amount, std::function<void()> end);
    void Fly(int amount, ICoinTarget* target, std::function<void()> end);
    void Fly(engine::Vec3 start, int amount, std::function<void()> end);
    void Fly(engine::Vec3 start, int amount, ICoinTarget* target, std::function<void()> end);

    engine::Routine BurstFlyRoutine(ICoinTarget* target, int shown, int amount,
                                    std::function<void()> end);
    engine::Routine SpinRoutine(float totalTime);
    void AlignCoins();

    bool Busy() const { return busy; }

private:
    ICoinTarget* ChooseTarget(ICoinTarget* given) const;
    void StartCoin(int image, ICoinTarget* target, engine::Vec3 targetPos, bool first, int shown,
                   int amount);

    bool busy = false;
    engine::RoutineHandle spin;
};

class FlyCoinManager {
public:
    // Made on first use; lives until Reset (tests) or the end of the run.
    static FlyCoinManager& Instance();
    static void Reset();

    // At the panel's default start point, to the UI's current coin target.
    void FlyOneCoin(int amount, std::function<void()> end);
    void FlyOneCoin(engine::Vec3 start, int amount, std::function<void()> end);
    void FlyOneCoin(int amount, ICoinTarget* target, std::function<void()> end);

    // A free panel, or a new one; null (logged) without the template or the panel.
    FlyCoin* GetCoin();
    void ReleaseCoin(FlyCoin* coin);

    // The sprite "Coin{0:000}.png" of a spin frame (1 to 35); null when the bundle lacks it.
    const engine::Sprite* CoinFrame(int frame);

    engine::RectTransform* panelRect = nullptr;
    std::vector<engine::Handle<FlyCoin>> freeCoins;

private:
    // Runs `fly` on a panel taken from the stack and gives it back after `end`; without a
    // panel the gain is shown at once, so the counter never keeps it back.
    void Run(int amount, std::function<void()> end,
             const std::function<void(FlyCoin&, std::function<void()>)>& fly);

    std::vector<std::optional<engine::Sprite>> frames;
    bool framesLoaded = false;
};

}  // namespace game
