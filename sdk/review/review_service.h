#pragma once
// The app store's in-app review service, played on the desktop: a manager whose request
// operation yields a review info, and whose launch operation shows the store's review
// sheet over the game (five stars, "Submit", "Not now"). While the sheet is up the app is
// in the background: the engine's pause is raised when it opens and lifted when it closes,
// and only the sheet takes touches. Tests make the service fail in each of its ways.
//
// Main thread only; operations complete on later frames (polled, as the store's tasks are).

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Object;
}

namespace sdk::review {

// How the next flows behave.
enum class Behaviour {
    Normal,
    // Creating the manager throws, or gives no manager.
    CreateThrows,
    NoManager,
    // The request ends with an error, never ends, or ends without a review info.
    RequestError,
    RequestHangs,
    NoInfo,
    // The launch ends with an error or never ends.
    LaunchError,
    LaunchHangs,
    // The launch ends at once but the store shows no sheet (its quota is spent).
    NoSheet,
};

struct ServiceSettings {
    Behaviour behaviour = Behaviour::Normal;
    // Seconds of real time each operation takes.
    double requestSeconds = 0.1;
    double launchSeconds = 0.05;
};

void SetSettings(ServiceSettings settings);
ServiceSettings Settings();
// Normal behaviour; an open sheet is closed (tests).
void Reset();

// The opaque token the request gives and the launch needs.
struct ReviewInfo {
    int token = 0;
};

// A store task: done once, then an error code (0 for none) and, for a request, its info.
class ReviewOperation {
public:
    explicit ReviewOperation(double readyAt) : readyAt_(readyAt) {}
    bool IsDone() const;
    int Error() const { return error_; }
    const std::optional<ReviewInfo>& Result() const { return result_; }

private:
    friend class ReviewManager;
    double readyAt_;
    int error_ = 0;
    std::optional<ReviewInfo> result_;
};

class ReviewManager {
public:
    static constexpr int kErrorCode = -100;
    static constexpr const char* kSheetName = "StoreReviewSheet";

    // Throws std::runtime_error, or gives null, as the settings say.
    static std::unique_ptr<ReviewManager> Create();

    std::shared_ptr<ReviewOperation> RequestReviewFlow();
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info);
};

// The sheet on the screen now, or null.
engine::Object* OpenSheet();
// The player answers the open sheet: `stars` (1..5) submitted, or 0 for "Not now".
void CloseSheet(int stars);
// Stars the player gave on the last submitted sheet (0 when none).
int LastSubmittedStars();

}  // namespace sdk::review
