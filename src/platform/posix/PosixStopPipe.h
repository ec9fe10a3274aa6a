// The read end of the pipe that stop signals and RequestStop write into, for an event loop that
// must end on a stop as well (the desktop window's). A watcher only polls it: WaitForStopSignal
// is its one reader. -1 when the pipe could not be made.
#pragma once

namespace orvela::platform::posix {

int StopPipeReadEnd();

}  // namespace orvela::platform::posix
