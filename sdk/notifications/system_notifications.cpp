/*
 * Plays the system side of the notification permission from one process-wide state and a small
 * file. Open must come before reads and writes of the permission mean anything; requests and the
 * settings page then change the file through SetAllowed, and IsAllowed reads it afresh on each
 * call. With an engine running, request answers go through its main queue, while settings visits
 * show up as focus events in its input.
 */
#include "sdk/notifications/system_notifications.h"

#include <fstream>
#include <string>
#include <system_error>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"

namespace sdk::notifications {
namespace {

struct State {
    std::filesystem::path file;
    bool open = false;
    bool grant = true;
    // Empty means the player leaves the settings page without changing anything.
    std::optional<bool> settingsChoice;
    int settingsOpened = 0;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void SystemNotifications::Open(const std::filesystem::path& data_dir) {
    // The whole state is replaced, so a request answer or settings choice set before Open is lost.
    S() = State();
    S().file = data_dir / kFileName;
    S().open = true;
}

void SystemNotifications::Close() {
    S() = State();
}

bool SystemNotifications::IsAllowed() {
    if (!S().open)
        return true;
    std::ifstream in(S().file);
    std::string text;
    if (!in || !std::getline(in, text))
        return true;
    // A first line of exactly "0" refuses; other text counts as allowed, as does an empty file.
    return text != "0";
}

void SystemNotifications::SetAllowed(bool allowed) {
    if (!S().open)
        return;
    std::ofstream out(S().file, std::ios::trunc);
    out << (allowed ? "1" : "0") << '\n';
    if (!out)
        engine::log_warning("[Notifications] cannot write " + S().file.string());
}

void SystemNotifications::SetRequestAnswer(bool grant) {
    S().grant = grant;
}

void SystemNotifications::RequestPermission(std::function<void(bool granted)> done) {
    // The answer is fixed when the request is made; a later SetRequestAnswer does not alter one
    // still in the queue.
    const bool grant = S().grant;
    auto answer = [grant, done = std::move(done)] {
        // A refusal leaves the stored permission as it was.
        if (grant)
            SetAllowed(true);
        engine::log_info(std::string("[Notifications] permission ") +
                         (grant ? "granted" : "refused"));
        if (done)
            done(grant);
    };
    // The system's dialog answers later, never inside the request.
    if (engine::Engine::has_current())
        engine::Engine::current().main_queue().post(std::move(answer));
    else
        answer();
}

void SystemNotifications::SetSettingsChoice(std::optional<bool> allow) {
    S().settingsChoice = allow;
}

void SystemNotifications::OpenSettings() {
    ++S().settingsOpened;
    engine::log_info("[Notifications] open the notification settings of the app");
    // The choice is written before the focus events are queued, so code that checks the permission
    // on return sees the new value.
    if (S().settingsChoice)
        SetAllowed(*S().settingsChoice);
    if (!engine::Input::has_current())
        return;
    // The settings page takes the screen and the player comes back to the game.
    engine::Input& input = engine::Input::current();
    input.push({engine::InputEventKind::FocusLost, {}});
    input.push({engine::InputEventKind::FocusGained, {}});
}

int SystemNotifications::SettingsOpenedCount() {
    return S().settingsOpened;
}

}  // namespace sdk::notifications
