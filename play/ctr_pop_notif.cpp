/*
 * Fills the description label through localization, with the English sentence as key.
 */
#include "play/ctr_pop_notif.h"

#include "framework/localized_text.h"

namespace game {

void CtrPopNotif::SetDescription() {
    EnhanceTextMeshPro::SetLocalizedText(des, kDescription);
}

}  // namespace game
