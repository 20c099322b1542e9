#pragma once
// Where the planner keeps its plan file: the per-user data folder.
#include <filesystem>
#include <string>

namespace torvane {

inline constexpr const char* kPlanFileName = "tvpl.ifo";

// $XDG_DATA_HOME/Marlowen, or ~/.local/share/Marlowen when XDG_DATA_HOME is unset or not an
// absolute path. Created (private to the user) when missing; an empty path, and the reason in
// `why`, when it cannot be.
std::filesystem::path dataFolder(std::string* why = nullptr);

// The plan file "tvpl.ifo" in dataFolder(); empty when the folder cannot be made.
std::filesystem::path planFilePath(std::string* why = nullptr);

}  // namespace torvane
