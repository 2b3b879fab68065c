/*
 * Stores the player's switches and tells listeners when sound or music is set; vibration and
 * notifications change silently.
 */
#include "meta/user_settings_module.h"

#include "framework/json_util.h"
#include "meta/module_registry.h"

namespace game {

void UserSettingsModule::Init() {
    saveData = LoadSaveData<GameSettingsSaveData>(kSaveKey, "GameSettingsSaveData");
    // Set only after the load, since the getters answer false until then.
    loaded = true;
}

void UserSettingsModule::Save() {
    SaveTool::SetString(kSaveKey, ToJson());
}

void UserSettingsModule::SetSound(bool on) {
    saveData.sound = on;
    // Listeners run after the field is updated and get the value even if it did not change.
    soundChanged.Invoke(on);
    MarkDirty();
}

void UserSettingsModule::SetMusic(bool on) {
    saveData.music = on;
    musicChanged.Invoke(on);
    MarkDirty();
}

void UserSettingsModule::SetVibrate(bool on) {
    saveData.vibrate = on;
    MarkDirty();
}

void UserSettingsModule::SetNotif(bool on) {
    saveData.notif = on;
    MarkDirty();
}

void UserSettingsModule::SyncNotifWithSystem() {
    saveData.notif = ModuleRegistry::SystemNotifOn();
}

std::string UserSettingsModule::ToJson() const {
    return JsonUtil::ToJson(saveData);
}

}  // namespace game
