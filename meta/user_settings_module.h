#pragma once
// The player's switches: sound, vibration, notifications and music. Every switch reads
// off until the record has loaded.

#include <string>

#include "framework/base_module.h"
#include "framework/delegate.h"
#include "puzzle/level_records.h"

namespace game {

class UserSettingsModule : public BaseModule {
public:
    static constexpr const char* kSaveKey = "UserSettingsModule";
    using Listener = Delegate<bool>;

    void Init() override;
    void Save() override;

    bool IsSoundOn() const { return loaded && saveData.sound; }
    bool IsMusicOn() const { return loaded && saveData.music; }
    bool IsVibrateOn() const { return loaded && saveData.vibrate; }
    bool IsNotifOn() const { return loaded && saveData.notif; }

    void SetSound(bool on);
    void SetMusic(bool on);
    void SetVibrate(bool on);
    void SetNotif(bool on);

    void AddSoundChanged(const Listener& listener) { soundChanged.Add(listener); }
    void RemoveSoundChanged(const Listener& listener) { soundChanged.Remove(listener); }
    void AddMusicChanged(const Listener& listener) { musicChanged.Add(listener); }
    void RemoveMusicChanged(const Listener& listener) { musicChanged.Remove(listener); }

    // Takes the system's notification permission (ModuleRegistry::SystemNotifOn) as the
    // switch; not marked dirty.
    void SyncNotifWithSystem();
    std::string ToJson() const;

private:
    GameSettingsSaveData saveData;
    bool loaded = false;
    MulticastEvent<bool> soundChanged;
    MulticastEvent<bool> musicChanged;
};

}  // namespace game
