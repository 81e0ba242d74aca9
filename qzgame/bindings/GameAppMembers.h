// The members of the application, the layer stack and the panels that the
// scripts reach through the binding rather than the native operation.
#pragma once

#include "platform/engine/Geometry.h"
#include "platform/engine/Types.h"
#include "qzgame/app/CircleClipper.h"
#include "qzgame/app/MiniMapPanel.h"
#include "qzgame/app/QZChatVoice.h"
#include "qzgame/app/QZCustomDynamicLayer.h"
#include "qzgame/app/QZGameApp.h"
#include "qzgame/app/QZGameRichTextField.h"
#include "qzgame/app/QZGameRichVoiceSprite.h"
#include "qzgame/app/QZGameScene.h"
#include "qzgame/app/QZGuideClippingNode.h"
#include "qzgame/app/QZHttpUpload.h"
#include "qzgame/app/QZImage.h"
#include "qzgame/app/QZInnerModelPreviewPanel.h"
#include "qzgame/app/QZMDPMovieMgr.h"
#include "qzgame/app/QZMainTimer.h"
#include "qzgame/app/QZModalLayer.h"
#include "qzgame/app/QZPopupLayer.h"
#include "qzgame/app/QZQuestScrollBox.h"
#include "qzgame/app/QZUIManager.h"
#include "qzgame/app/SquareClipper.h"
#include "qzgame/overlay/QZProgressColorBar.h"
#include "platform/engine/GUIReader.h"

struct lua_State;

// The dialog, shown as QZUIManager::showModal shows it, given back.
engine::Node* qzUIShowModal(engine::Node* node, bool centred, bool top);
// The bar without its value label.
QZProgressColorBar* qzColorBarCreate(const engine::Size& size, float borderWidth,
                                     const engine::Color4F& barColor,
                                     const engine::Color4F& borderColor);
// The mask in black at alpha 100.
QZGuideClippingNode* qzGuideCreate();
// The mask's one hole.
void qzGuideSetVisRect(QZGuideClippingNode* self, const engine::Rect& rect);
// The application's own release (not the engine's reference count).
void qzGameAppRelease(QZGameApp* self);
bool qzGameAppSendLogin(QZGameApp* self, const char* name, const char* password);
// The message is routed as the parser's are, over a copy of the script's
// buffer (object 2): the handlers it reaches may release that buffer.
void qzGameAppServerMessage(QZGameApp* self, lua_State* L, QZStreamBuffer* message);

// Written by hand in place of the generated entries: the scripts' own
// application objects, and the timer's unregistration by function.
int tolua_RegisterQZGame_QZGameApp_new00(lua_State* tolua_S);
int tolua_RegisterQZGame_QZGameApp_new00_local(lua_State* tolua_S);
int tolua_RegisterQZGame_QZMainTimer_unregisterScriptHandler00(lua_State* tolua_S);
