#include "play/ctr_guide_panel.h"

#include "bundles/address_local.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "framework/debug_tool.h"
#include "framework/localized_text.h"
#include "play/play_assets.h"
#include "puzzle/bottle_data.h"

namespace game {

void CtrGuidePanel::Init() {
    guideBottles.clear();
    sourceBottles.clear();
    engine::Object* hand = object().find_child("Hand");
    // Templates do not nest: the hand is a template of its own.
    if (!hand)
        hand = PlayAssets::MakeTemplate(AddressLocal::Hand, object());
    if (hand) {
        hand->set_name("Hand");
        ctrHand = hand->get_component<CtrHand>();
        if (!ctrHand)
            ctrHand = &hand->add_component<CtrHand>();
        ctrHand->Init();
        ctrHand->SetShown(false);
    }
    // The line is the object "guideTxt": a label, or a backing with the label "txt" on it.
    if (engine::Object* line = object().find_child("guideTxt")) {
        guideLine_ = line;
        guideTxt = line->get_component<engine::Label>();
        if (engine::Object* txt = line->find_child("txt"); !guideTxt && txt)
            guideTxt = txt->get_component<engine::Label>();
    }
    if (!ctrHand || !guideTxt)
        DebugTool::LogError(DebugTag::GamePlay, "guide panel misses its hand or its text");
    engine::Handle<CtrGuidePanel> self(*this);
    onSelect_ = [self](IGuideBottle& b) {
        if (CtrGuidePanel* panel = self.get())
            panel->OnSelect(b);
    };
    onUnSelectSelf_ = [self](IGuideBottle& b) {
        if (CtrGuidePanel* panel = self.get())
            panel->OnUnSelectSelf(b);
    };
    onPouringIn_ = [self](IGuideBottle&) {
        if (CtrGuidePanel* panel = self.get())
            panel->UnbindGuideBottles();
    };
}

void CtrGuidePanel::BindGuideBottles(const std::vector<IGuideBottle*>& bottles) {
    UnbindGuideBottles();
    targetBottle = nullptr;
    targetColor = -1;
    for (IGuideBottle* bottle : bottles) {
        if (!bottle)
            continue;
        bottle->OnSelect.Add(onSelect_);
        bottle->OnUnSelectSelf.Add(onUnSelectSelf_);
        // Any accepted pour ends the lesson: a pour into a bottle that did not end it would
        // leave every bottle locked with nothing lifted, and the board could not be played.
        bottle->OnPouringIn.Add(onPouringIn_);
        const BottleData* d = bottle->GuideData();
        if (d && d->isLimitMoveable) {
            targetBottle = bottle;
            targetColor = d->TopColor();
        }
        guideBottles.push_back(bottle);
    }
    firstSource = nullptr;
    sourceBottles.clear();
    // Without a target there is nothing to pour into: no source, and the hand stays hidden.
    if (targetBottle) {
        for (IGuideBottle* bottle : guideBottles) {
            const BottleData* d = bottle->GuideData();
            if (!d || d->isLimitMoveable || d->IsEmpty() || d->TopColor() != targetColor)
                continue;
            sourceBottles.insert(bottle);
            if (!firstSource)
                firstSource = bottle;
        }
    }
    ShowPickUpText();
}

void CtrGuidePanel::UnbindGuideBottles() {
    for (IGuideBottle* bottle : guideBottles) {
        bottle->OnSelect.Remove(onSelect_);
        bottle->OnUnSelectSelf.Remove(onUnSelectSelf_);
        bottle->OnPouringIn.Remove(onPouringIn_);
        bottle->LockUpDown(false);
    }
    guideBottles.clear();
    SetText("");
    if (ctrHand)
        ctrHand->SetShown(false);
}

void CtrGuidePanel::ShowGuidePanel(bool on) {
    if (object().active_self() != on)
        object().set_active(on);
}

void CtrGuidePanel::SetGuideTextShown(bool on) {
    textShown_ = on;
    RefreshLine();
}

// An ended guide clears its text: the line's backing goes with it, so no empty bar stays
// over the board.
void CtrGuidePanel::RefreshLine() {
    const bool on = textShown_ && !textKey_.empty();
    if (engine::Object* line = guideLine_.get(); line && line->active_self() != on)
        line->set_active(on);
}

void CtrGuidePanel::MoveHandToCurrent() {
    ShowHandAt(firstSource, kFirstHandSeconds);
}

void CtrGuidePanel::OnSelect(IGuideBottle& bottle) {
    if (!sourceBottles.contains(&bottle)) {
        UnbindGuideBottles();
        return;
    }
    SetText(ClickAnotherToPour);
    ShowHandAt(targetBottle, 0);
    LockAll(true);
}

void CtrGuidePanel::OnUnSelectSelf(IGuideBottle&) {
    // Back to the first step, where bottles can be picked up again: still locked, nothing
    // could be lifted any more and the lesson could never end.
    LockAll(false);
    ShowHandAt(firstSource, 0);
    ShowPickUpText();
}

void CtrGuidePanel::ShowHandAt(IGuideBottle* bottle, float seconds) {
    if (!ctrHand)
        return;
    // No bottle to point at (no source, no target): no hand rather than one left elsewhere.
    if (!bottle) {
        ctrHand->SetShown(false);
        return;
    }
    ctrHand->SetShown(true);
    ctrHand->PointAt(*bottle, seconds);
}

void CtrGuidePanel::SetText(const std::string& key) {
    textKey_ = key;
    RefreshLine();
    if (!guideTxt)
        return;
    if (key.empty())
        EnhanceTextMeshPro::SetRawText(*guideTxt, "");
    else
        EnhanceTextMeshPro::SetLocalizedText(guideTxt, key);
}

void CtrGuidePanel::LockAll(bool on) {
    for (IGuideBottle* bottle : guideBottles)
        bottle->LockUpDown(on);
}

}  // namespace game
