// The vemo32 calls the reports use, bound by name from libvemo32.so when a report first needs
// them. The planner never links the library, so it starts and runs without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docengine/include/vemo32.h"

namespace torvane {

struct VemoCalls {
  decltype(&::vpStartDoc) vpStartDoc;
  decltype(&::vpNewPage) vpNewPage;
  decltype(&::vpEndDoc) vpEndDoc;
  decltype(&::vpFont) vpFont;
  decltype(&::vpText) vpText;
  decltype(&::vpWrapText) vpWrapText;
  decltype(&::vpPageNo) vpPageNo;
  decltype(&::vpLine) vpLine;
  decltype(&::vpRect) vpRect;
};

// Error numbers a report shows when the engine cannot be bound; vpStartDoc's own failures are
// -1 to -3.
inline constexpr int16_t kEngineNotFound = -10;
inline constexpr int16_t kEngineCallMissing = -11;

struct VemoBinding {
  VemoCalls calls{};
  int16_t error = 0;  // 0 when bound, else kEngineNotFound or kEngineCallMissing
};

// libvemo32.so beside the running program, then the name alone for the dynamic linker's search.
std::vector<std::string> vemoLibraryCandidates();

// Binds from the first candidate that loads. A success is kept for the rest of the run; a
// failure is tried again next time, so a library installed meanwhile is found.
VemoBinding bindVemo32();
// The same from the given candidates, without keeping anything; a library that binds stays
// loaded for the rest of the run.
VemoBinding bindVemo32From(const std::vector<std::string>& candidates);

}  // namespace torvane
