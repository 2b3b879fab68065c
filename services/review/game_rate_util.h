#pragma once
// Opens this app's page in the store app, or the store's web page in the browser when
// there is no store app (the desktop has none).

#include <string>

namespace game {

class GameRateUtil {
public:
    static constexpr const char* kStorePackage = "com.android.vending";
    static constexpr const char* kWebPath = "/store/apps/details";

    static void OpenStorePage();
    // Throws std::runtime_error when no store app can take the intent (always, off a device).
    static void OpenMarketIntent(const std::string& appId, const std::string& storePackage);
    // The store's web page of the app on `host`.
    static std::string StoreWebUrl(const std::string& host, const std::string& appId);
};

}  // namespace game
