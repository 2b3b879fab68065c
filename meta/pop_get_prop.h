#pragma once
// The get-tool pop-up of the core-play page: an extra bottle or an undo, for a rewarded
// video or for 200 coins.

#include <functional>

#include "bundles/address_local.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "play/core_play_services.h"
#include "ui/ui_base.h"
#include "ui/video_status.h"

namespace game {

// On the template's "popup" node; its parts are found by path when it wakes.
class PopGetPropContent : public engine::Cloneable<PopGetPropContent> {
public:
    engine::Object* backBtn = nullptr;
    engine::Object* hasAdBtn = nullptr;
    engine::Object* noAdBtn = nullptr;
    engine::Object* coinBtn = nullptr;
    engine::Object* undoIcon = nullptr;
    engine::Object* bottleIcon = nullptr;
    engine::Label* titleText1 = nullptr;
    engine::Label* titleText2 = nullptr;

    PopGetPropContent() = default;
    PopGetPropContent(const PopGetPropContent& other) : Cloneable(other) {}

    // False (logged) when a part is missing.
    bool Bind();

protected:
    void awake() override { Bind(); }
};

class PopGetProp : public PopUI, public IVideoStatusHandler {
public:
    static constexpr int kPrice = 200;

    const AssetAddress& GetAddress() override { return AddressLocal::PopGetProp; }
    void InitComponents() override;
    void OnBeforeShow() override;
    void OnBackKey() override { Close(); }
    void SetHasADState() override;
    void SetNoADState() override;

    void Setup(ShopType type, std::function<void()> onGot);
    void OnVideoClick();
    void OnCoinClick();
    void Close();

    PopGetPropContent* Content() const { return content; }
    ShopType Type() const { return shopType; }

private:
    void Got();

    PopGetPropContent* content = nullptr;
    ShopType shopType = ShopType::Undo;
    std::function<void()> onGot;
};

}  // namespace game
