#pragma once
// The language pop-up: every interface language in two columns; a tap switches the game's
// language at once (every open view re-translates) and moves the selection mark. It stays
// open; closing it (button or back key) closes the menu that opened it.

#include <map>
#include <vector>

#include "bundles/address_local.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/scroll_rect.h"
#include "framework/localization_manager.h"
#include "ui/ui_base.h"

namespace game {

// One language of the list; on the item template's root.
class CtrLangItem : public engine::Cloneable<CtrLangItem> {
public:
    GameLanguage langKey = GameLanguage::English;
    engine::RectTransform* rectTrans = nullptr;
    engine::Label* langText = nullptr;
    engine::Label* selectLangText = nullptr;
    engine::Object* selectView = nullptr;

    void Init(GameLanguage language);
    void SetOn(bool on);

protected:
    void awake() override { Bind(); }

private:
    void Bind();
};

class PopLanguage : public PopUI {
public:
    float topPadding = 13;
    float bottomPadding = 50;
    float rowSpacing = 20;
    // Where the second column starts.
    static constexpr float kColumnX = 403;

    const AssetAddress& GetAddress() override { return AddressLocal::PopLanguage; }
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnBackKey() override;

    void Select(CtrLangItem& item);
    // Places the items in two columns and sizes the content to hold them.
    static void Layout(const std::vector<CtrLangItem*>& items, engine::RectTransform& content,
                       float viewportWidth, float topPadding, float rowSpacing,
                       float bottomPadding);

    const std::vector<CtrLangItem*>& Items() const { return items; }
    CtrLangItem* Selected() const { return selected; }

private:
    engine::ScrollRect* scrollView = nullptr;
    engine::RectTransform* listContent = nullptr;
    engine::Object* closeBtn = nullptr;
    std::vector<CtrLangItem*> items;
    CtrLangItem* selected = nullptr;
    std::map<GameLanguage, CtrLangItem*> itemOf;
};

}  // namespace game
