// The controller window on GTK 3: caption, one text, two buttons, fixed position and size.
#pragma once
#include "platform/Platform.h"

namespace orvela::platform::gtk {

// False when no display can be opened.
bool RunControllerWindow(const ControllerWindowSpec& spec);

}  // namespace orvela::platform::gtk
