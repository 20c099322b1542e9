// The dial-up calls over the layer library, loaded for one use and released after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::dialup {

struct ActiveConnection {
  std::string name;
  int32_t handle = 0;
};

// Entry names in the layer's order, trimmed; empty when there are none or the layer fails.
std::vector<std::string> entryNames();
std::vector<ActiveConnection> activeConnections();
// The handle of the connected entry at position (from 1), else 0. With useGiven, user and
// password replace the stored ones.
int32_t dialEntry(int32_t position, bool useGiven, const std::string& user,
                  const std::string& password);
void hangUp(int32_t connection);

}  // namespace vemo::dialup
