// The controller window on GTK 3: caption, one text, two buttons, fixed position and size.
#pragma once
#include "platform/Platform.h"

namespace orvela::platform::gtk {

// False when no display can be opened.
bool RunControllerWindow(const ControllerWindowSpec& spec);

// Ends the next GTK main loop (ours or the web-view library's, which shares this process's GTK)
// as soon as stopFd, the read end of the program's stop pipe, becomes readable: a stop requested
// before the loop starts included.
void QuitMainLoopOnStop(int stopFd);

}  // namespace orvela::platform::gtk
