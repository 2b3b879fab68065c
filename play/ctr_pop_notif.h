#pragma once
// The texts of the notification prompt: its title, its description and the button's image.

#include "engine/component.h"
#include "engine/image.h"
#include "engine/label.h"

namespace game {

class CtrPopNotif : public engine::Cloneable<CtrPopNotif> {
public:
    static constexpr const char* kDescription =
        "Enable notifications to never miss important game updates, exciting events and new "
        "challenges!";
    // Kept with the tables; nothing shows it.
    static constexpr const char* kDescriptionAfterWin =
        "Great! Enable notifications to keep training every day and never miss exciting events!";

    engine::Label* title = nullptr;
    engine::Label* des = nullptr;
    engine::Image* btn_img = nullptr;

    void SetDescription();
};

}  // namespace game
