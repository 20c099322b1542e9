#include "viewer/engine_ready.h"

#include <unistd.h>

#include <cstdlib>

namespace vemo::viewer {

void tellEngineReady() {
  const char* named = std::getenv("VEMO_READY_FD");
  if (!named) return;
  char* end = nullptr;
  const long fd = std::strtol(named, &end, 10);
  ::unsetenv("VEMO_READY_FD");
  if (*end != '\0' || fd < 3 || fd > 65535) return;
  const char ready = 1;
  (void)!::write(static_cast<int>(fd), &ready, 1);
  ::close(static_cast<int>(fd));
}

}  // namespace vemo::viewer
