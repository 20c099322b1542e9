// The viewer's side of the engine's start-up handshake.
#pragma once

namespace vemo::viewer {

// vemo32 waits, after starting the viewer, for one byte on the descriptor VEMO_READY_FD names:
// from then on the viewer runs and says itself what goes wrong. Does nothing when the viewer
// was not started by the engine.
void tellEngineReady();

}  // namespace vemo::viewer
