// What the game script module's package includes: the headers of the
// classes it binds and the members the binding computes or writes by hand.
#pragma once

#include "common/base/time_help.h"
#include "common/log/QZLog.h"
#include "qzcore/cbp/qzCbpReader.h"
#include "qzcore/core/ITaskContext.h"
#include "qzcore/core/qzGameDataProvider.h"
#include "qzcore/loader/qzHttpLoader.h"
#include "qzgame/bindings/GameStreamMembers.h"
#include "qznet/QZNetParser.h"
#include "platform/engine/ScriptBinding.h"
#include "qzgui/base/QZWidget.h"
