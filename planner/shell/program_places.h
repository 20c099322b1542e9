#pragma once

#include <QString>
#include <filesystem>

namespace torvane {

// Where the planner finds what it ships with and keeps the plan.
struct ProgramPlaces {
  QString programFolder;           // holds the tutorial program and the viewer
  QString helpFile;                // the help's home page
  std::filesystem::path planFile;  // the plan file "tvpl.ifo"

  // The places of the running program: its own folder, the help under ../share/torvane/help
  // beside it (as installed, and as the build lays it out), the plan in the user's data folder.
  static ProgramPlaces ofThisProgram();
};

}  // namespace torvane
