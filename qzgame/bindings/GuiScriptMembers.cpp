/*
 * Adapts widget operations to the shapes the scripts call, in two kinds of function. The plain C++
 * ones fill in arguments the script does not pass, keep values it does not change, or narrow a
 * returned page to its script type. The ones taking a lua_State read their arguments from the Lua
 * stack themselves, check them before using the widget, and return the number of results they
 * pushed. Colours go out as copies, so a script's colour does not depend on the widget's lifetime.
 */
#include "qzgame/bindings/GuiScriptModule.h"

using namespace QZGUI;

QZTextFormat* qzCreateTextFormat(const char* fontName, int fontSize, const engine::Color3B& color,
                                 char align, int strokeSize) {
  return QZTextFormat::create(fontName, fontSize, color, align, strokeSize,
                              engine::Color3B(0, 0, 0));
}

QZTextFormat* qzLabelTextFormat(QZLabel* self, QZTextFormat* unused) {
  (void)unused;
  return self->getLabelTextFormat();
}

QZLabelBMFont* qzCreateBMFontLabel(const char* text, const char* fntFile, float width,
                                   QZTextAlignment alignment, const engine::Point* imageOffset) {
  return QZLabelBMFont::create(text, fntFile, width, alignment,
                               imageOffset ? *imageOffset : engine::Point(0, 0));
}

bool qzInitBMFontLabel(QZLabelBMFont* self, const char* text, const char* fntFile, float width,
                       QZTextAlignment alignment, const engine::Point* imageOffset) {
  return self->initWithString(text, fntFile, width, alignment,
                              imageOffset ? *imageOffset : engine::Point(0, 0));
}

void qzSetBarLeftSpace(QZProgressBar* self, int space) {
  // setBarSpaces takes all four spaces in the order left, top, right, bottom, so the three others
  // are read back and passed again unchanged.
  self->setBarSpaces(space, self->getTopSpace(), self->getRightSpace(), self->getBottomSpace());
}

void qzSetBarTopSpace(QZProgressBar* self, int space) {
  self->setBarSpaces(self->getLeftSpace(), space, self->getRightSpace(), self->getBottomSpace());
}

void qzSetBarRightSpace(QZProgressBar* self, int space) {
  self->setBarSpaces(self->getLeftSpace(), self->getTopSpace(), space, self->getBottomSpace());
}

void qzSetBarBottomSpace(QZProgressBar* self, int space) {
  self->setBarSpaces(self->getLeftSpace(), self->getTopSpace(), self->getRightSpace(), space);
}

QZCustomPage* qzScrollPageAt(QZScrollPageBox* self, int index) {
  // The cast gives null both for an index without a page and for a page that is not a
  // QZCustomPage, so callers test one value.
  return dynamic_cast<QZCustomPage*>(self->getPageAt(index));
}

QZCustomPage* qzRemovePageAt(QZCustomPageControl* self, int index) {
  QZCustomPage* page = self->getPage(index);
  if (!page) return nullptr;
  // The extra reference is taken before removePage, which may drop the last one; autorelease gives
  // it back later, so the caller must retain the page to keep it longer.
  page->retain();
  page->autorelease();
  self->removePage(index);
  return page;
}

bool qzSetTreeIndent(QZTreeCtrl* self, float indent) {
  self->setIndent(indent);
  return true;
}

QZRocker* qzCreateRocker(engine::Sprite* thumb, engine::Sprite* back, float radius, bool follow) {
  return QZRocker::create(thumb, back, radius, follow, engine::Point(0, 0));
}

QZRocker* qzCreateNamedRocker(std::string& thumbFrame, std::string& backFrame, float radius,
                              bool follow) {
  return QZRocker::create(thumbFrame, backFrame, radius, follow, engine::Point(0, 0));
}

QZRocker* qzCreateNamedRockerAt(std::string& thumbFrame, std::string& backFrame, float radius,
                                bool follow, const engine::Point& position) {
  return QZRocker::create(thumbFrame, backFrame, radius, follow, position);
}

void qzSetRockerFrames(QZRocker* self, std::string& thumbFrame, std::string& backFrame) {
  self->setRockerSprite(thumbFrame, backFrame);
}

int tolua_set_QZTextFormat_fontName_ptr(lua_State* tolua_S) {
  auto* self = static_cast<QZTextFormat*>(engine::script::toEngineObject(tolua_S, 1, nullptr));
  tolua_Error err;
  // tolua_error raises a Lua error and does not come back, so the code below runs with a non-null
  // self and needs no return here.
  if (!self) tolua_error(tolua_S, "invalid 'self' in accessing variable 'fontName'", nullptr);
  if (!tolua_isusertype(tolua_S, 2, "String", 0, &err)) {
    tolua_error(tolua_S, "#vinvalid type in variable assignment.", &err);
  }
  engine::String* name = engine::script::toEngineObject(tolua_S, 2, nullptr);
  self->setFontName(name);
  return 0;
}

namespace {

// A colour copy the script owns (nil for none).
void pushColorCopy(lua_State* L, const engine::Color3B* color) {
  if (!color) {
    lua_pushnil(L);
    return;
  }
  // tolua_register_gc makes Lua the owner of the new colour, so it is deleted when its value is
  // collected; the top index is the value just pushed.
  tolua_pushusertype(L, new engine::Color3B(*color), "Color3B");
  tolua_register_gc(L, lua_gettop(L));
}

}  // namespace

int tolua_RegisterQZGUI_QZLabel_getColor00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertype(tolua_S, 1, "QZLabel", 0, &err) || !tolua_isnoobj(tolua_S, 2, &err)) {
    tolua_error(tolua_S, "#ferror in function 'getColor'.", &err);
    return 0;
  }
  auto* self = static_cast<QZLabel*>(engine::script::toEngineObject(tolua_S, 1, nullptr));
  // tolua_isusertype also accepts nil, so a nil self gets past the check above and is caught here.
  if (!self) tolua_error(tolua_S, "invalid 'self' in function 'getColor'", nullptr);
  engine::LabelTTF* label = self->getContentLabel();
  pushColorCopy(tolua_S, label ? &label->getColor() : nullptr);
  return 1;
}

int tolua_RegisterQZGUI_QZTreeCtrl_getItemTextColor00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertype(tolua_S, 1, "QZTreeCtrl", 0, &err) ||
      !tolua_isnumber(tolua_S, 2, 0, &err) || !tolua_isnoobj(tolua_S, 3, &err)) {
    tolua_error(tolua_S, "#ferror in function 'getItemTextColor'.", &err);
    return 0;
  }
  auto* self = static_cast<QZTreeCtrl*>(engine::script::toEngineObject(tolua_S, 1, nullptr));
  int id = engine::script::toInteger<int>(tolua_tonumber(tolua_S, 2, 0));
  if (!self) tolua_error(tolua_S, "invalid 'self' in function 'getItemTextColor'", nullptr);
  // A missing item gives a null pointer here, which pushColorCopy turns into nil.
  pushColorCopy(tolua_S, self->getItemTextColor(id));
  return 1;
}
