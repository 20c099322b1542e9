// The viewer's side of the engine's start-up handshake.
#pragma once

namespace vemo::viewer {

// vemo32 waits, after starting the viewer, for one byte on the pipe whose descriptor
// VEMO_READY_FD names. Called first thing in main, before anything opens a descriptor: the
// number is kept only when it names a pipe this process inherited open for writing; otherwise
// it is ignored and the variable dropped, so no descriptor opened later is written or closed.
void claimEngineReadyPipe();

// Sends the byte on the pipe claimed at start-up and closes it: from then on the viewer runs
// and says itself what goes wrong. Does nothing when the viewer was not started by the engine.
void tellEngineReady();

}  // namespace vemo::viewer
