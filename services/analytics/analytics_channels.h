#pragma once
// The outside analytics channels (the analytics SDK, the social app-event SDK and the
// attribution SDK). On the desktop each is a stand-in that writes every event it gets
// as one JSON line to a file of its own in the data folder. Until they are opened the
// loggers' calls reach them and nothing is written.

#include <filesystem>

namespace game {

// Opens all three channels' files in `data_dir`.
void OpenAnalyticsChannels(const std::filesystem::path& data_dir);
void CloseAnalyticsChannels();

}  // namespace game
