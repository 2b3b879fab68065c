#pragma once
// The first level's lesson: pick up a bottle, then tap the bottle to pour into. Bound to
// the bottle views through IGuideBottle, it finds the bottle the first pour must go into
// (the immovable one) and the bottles that may pour into it, points the hand at the right
// one, shows one line of instruction, and ends as soon as the player pours or picks up a
// bottle that is not a source.
//
// A component on the guide panel object under the play controller; the hand is its child
// "Hand" (made from the hand template when the panel has none), the line its child
// "guideTxt" (its label on it or on its child "txt"). The bottle views belong to the controller and
// outlive the panel's binding; their handlers reach the panel through a handle, so they do nothing
// once it is gone.

#include <set>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/label.h"
#include "framework/delegate.h"
#include "play/ctr_hand.h"
#include "play/guide_bottle.h"

namespace game {

class CtrGuidePanel : public engine::Cloneable<CtrGuidePanel> {
public:
    // Localization keys.
    static constexpr const char* ClickToPickUp = "Click bottle to pick up";
    static constexpr const char* ClickAnotherToPour = "Click another bottle to pour";
    static constexpr const char* Guide2 = "Only pour water into the same color";
    static constexpr float kFirstHandSeconds = 0.5f;

    std::vector<IGuideBottle*> guideBottles;
    std::set<IGuideBottle*> sourceBottles;
    CtrHand* ctrHand = nullptr;
    engine::Label* guideTxt = nullptr;
    IGuideBottle* firstSource = nullptr;
    IGuideBottle* targetBottle = nullptr;
    int targetColor = -1;

    // Once, when the controller is set up.
    void Init();
    void BindGuideBottles(const std::vector<IGuideBottle*>& bottles);
    void UnbindGuideBottles();
    void ShowGuidePanel(bool on);
    void SetGuideTextShown(bool on);
    // The page's request when the level has opened: the hand fades in on the first source.
    void MoveHandToCurrent();

    void OnSelect(IGuideBottle& bottle);
    void OnUnSelectSelf(IGuideBottle& bottle);

    bool Bound() const { return !guideBottles.empty(); }
    // The key the line shows; empty when it shows nothing.
    const std::string& TextKey() const { return textKey_; }

private:
    void RefreshLine();
    void ShowHandAt(IGuideBottle* bottle, float seconds);
    void ShowPickUpText() { SetText(ClickToPickUp); }
    void SetText(const std::string& key);
    void LockAll(bool on);

    engine::Handle<engine::Object> guideLine_;
    std::string textKey_;
    bool textShown_ = false;
    Delegate<IGuideBottle&> onSelect_;
    Delegate<IGuideBottle&> onUnSelectSelf_;
    Delegate<IGuideBottle&> onPouringIn_;
};

}  // namespace game
