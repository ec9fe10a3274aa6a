// The manual-reset event a stop request sets (console control, RequestStop); other Windows pieces
// wait on it too, so setting it once reaches all of them.
#pragma once
#include <windows.h>

namespace orvela::platform::windows {

// Null only when the system could not create the event.
HANDLE StopEvent();

}  // namespace orvela::platform::windows
