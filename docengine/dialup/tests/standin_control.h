// What a test tells the stand-in dial-up layer and reads back from it.
#pragma once

#include <cstdint>

#include "docengine/dialup/dialup_layer.h"

enum StandinOutcome {
  STANDIN_CONNECTS,       // dialling connects
  STANDIN_NO_PARAMS,      // the entry's stored parameters cannot be read
  STANDIN_DIAL_FAILS,     // dialling fails after handing out a handle
  STANDIN_NOT_CONNECTED,  // dialling returns but the connection never reaches connected
};

struct StandinLog {
  int entryRequests = 0;
  int dials = 0;
  int hangUps = 0;
  int liveConnections = 0;
  char lastUser[VD_NAME_SIZE] = {};
  char lastPassword[VD_NAME_SIZE] = {};
};

extern "C" {
using StandinReset = void (*)(const char* const* entries, int count, StandinOutcome outcome);
using StandinConnect = void (*)(const char* name);
using StandinLogFn = const StandinLog* (*)();
}
