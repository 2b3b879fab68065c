#pragma once
// Tick marks: while a bottle is lifted, a tick ("gou") or a cross ("cha") over every other
// bottle that is not complete says whether the lifted bottle could pour into it.
//
// CtrGouCha is one mark (a component on a copy of the mark template). CtrGouChaHelps is a
// plain object owned by the play controller: it keeps one point per bottle index, listens
// to the bound bottles' guide events and takes marks from a pool under the bottles' parent.
// The bottle views belong to the controller too; it holds plain pointers to them.

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "bundles/address_local.h"
#include "engine/component.h"
#include "engine/math2d.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "framework/debug_tool.h"
#include "framework/delegate.h"
#include "framework/object_pool.h"
#include "play/guide_bottle.h"
#include "play/play_assets.h"
#include "puzzle/water_game.h"

namespace game {

class CtrGouCha : public engine::Cloneable<CtrGouCha> {
public:
    engine::RectTransform* rectTrans = nullptr;
    engine::Object* gouObject = nullptr;
    engine::Object* chaObject = nullptr;

    // Finds the children "gou" and "cha".
    void Init();
    // Shows the tick (or the cross) at the point's x and y in the parent.
    void ShowGouOrCha(bool gou, engine::Vec3 position);
    void SetShown(bool on);

    bool Shown() const { return object().active_self(); }
    bool GouShown() const { return gouObject && gouObject->active_self(); }
    bool ChaShown() const { return chaObject && chaObject->active_self(); }
};

// Bottle is the bottle view type: an IGuideBottle with `data()`.
template <typename Bottle>
class CtrGouChaHelps {
public:
    static constexpr int kInitialCapacity = 6;

    CtrGouChaHelps() = default;
    CtrGouChaHelps(const CtrGouChaHelps&) = delete;
    CtrGouChaHelps& operator=(const CtrGouChaHelps&) = delete;

    // `bottles` is the controller's list, read whenever marks are shown.
    void Init(engine::RectTransform& parent, const std::vector<Bottle*>& bottles) {
        bottles_ = &bottles;
        // The pool copies a hidden prototype made once from the mark template.
        engine::Object* prototype = PlayAssets::MakeTemplate(AddressLocal::GouCha, parent.object());
        if (!prototype) {
            DebugTool::LogError(DebugTag::GamePlay, "tick marks: no mark template");
            return;
        }
        prototype->set_name("gouChaTemplate");
        prototype->set_active(false);
        markPool = std::make_unique<SimpleObjectPool<CtrGouCha*>>(
            kInitialCapacity, &parent.object(), *prototype,
            [](engine::Object& copy) {
                CtrGouCha* mark = copy.get_component<CtrGouCha>();
                if (!mark)
                    mark = &copy.add_component<CtrGouCha>();
                mark->Init();
                return mark;
            },
            nullptr, [](CtrGouCha*& mark) { mark->SetShown(false); });
    }

    void AddPoint(float x, float y) { markPoints.push_back({x, y, 0}); }
    void ClearPoints() { markPoints.clear(); }

    void Bind(WaterGame& game) {
        game_ = &game;
        UnbindAll();
        if (!bottles_)
            return;
        for (Bottle* bottle : *bottles_) {
            bottle->OnSelect.Add(showMarks_);
            bottle->OnPouringIn.Add(clearMarks_);
            bottle->OnUnSelectSelf.Add(clearMarks_);
            bottle->OnUnSelect.Add(clearMarks_);
            boundBottles.insert(bottle);
        }
    }

    void UnbindAll() {
        for (Bottle* bottle : boundBottles) {
            bottle->OnSelect.Remove(showMarks_);
            bottle->OnPouringIn.Remove(clearMarks_);
            bottle->OnUnSelectSelf.Remove(clearMarks_);
            bottle->OnUnSelect.Remove(clearMarks_);
        }
        boundBottles.clear();
    }

    void Refresh() {
        UnbindAll();
        ClearMarks();
    }

    void ShowMarks(IGuideBottle& selected) {
        ClearMarks();
        if (!game_ || !bottles_ || !markPool)
            return;
        const std::size_t count =
            std::min({game_->Bottles.size(), bottles_->size(), markPoints.size()});
        for (std::size_t i = 0; i < count; ++i) {
            Bottle* bottle = (*bottles_)[i];
            const BottleData* d = bottle->data();
            if (bottle == &selected || !d || d->IsComplete())
                continue;
            const bool gou = bottle->CheckPourInFrom(selected);
            CtrGouCha* mark = markPool->Get();
            if (!mark)
                continue;
            mark->ShowGouOrCha(gou, markPoints[i]);
            shownMarks.push_back(mark);
        }
    }

    void ClearMarks() {
        for (CtrGouCha* mark : shownMarks)
            if (markPool)
                markPool->Release(mark);
        shownMarks.clear();
    }

    const std::vector<CtrGouCha*>& ShownMarks() const { return shownMarks; }
    const std::vector<engine::Vec3>& MarkPoints() const { return markPoints; }
    int FreeMarks() const { return markPool ? markPool->FreeCount() : 0; }

private:
    std::unique_ptr<SimpleObjectPool<CtrGouCha*>> markPool;
    std::set<Bottle*> boundBottles;
    std::vector<CtrGouCha*> shownMarks;
    std::vector<engine::Vec3> markPoints;
    const std::vector<Bottle*>* bottles_ = nullptr;
    WaterGame* game_ = nullptr;
    // The views and this go down together in any order: the handlers check that this is
    // still there, and going down touches no view.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    Delegate<IGuideBottle&> showMarks_{[this, alive = std::weak_ptr<int>(alive_)](IGuideBottle& b) {
        if (alive.lock())
            ShowMarks(b);
    }};
    Delegate<IGuideBottle&> clearMarks_{[this, alive = std::weak_ptr<int>(alive_)](IGuideBottle&) {
        if (alive.lock())
            ClearMarks();
    }};
};

}  // namespace game
