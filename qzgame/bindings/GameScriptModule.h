// What the game script module's package includes: the headers of the
// classes it binds and the members the binding computes or writes by hand.
#pragma once

#include "common/base/time_help.h"
#include "platform/engine/ScriptBinding.h"
#include "qzgui/base/QZWidget.h"
