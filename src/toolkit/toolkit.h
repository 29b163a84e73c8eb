// The installer's box-packing window toolkit ("dudevo"): boxes and layout, controls and window
// operations, the message loop and client procedure, bitmaps.
#pragma once

#include "toolkit/bitmaps.h"
#include "toolkit/box.h"
#include "toolkit/event_loop.h"
#include "toolkit/widgets.h"
