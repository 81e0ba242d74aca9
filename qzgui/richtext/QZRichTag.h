#pragma once
// An open tag of the rich-text markup: its name, the link URL it carries
// (its own from an A tag, or taken over from the enclosing tag) and its id.
#include "platform/engine/Object.h"
#include "platform/engine/String.h"

namespace QZGUI {

class QZRichTag : public engine::Object {
 public:
  explicit QZRichTag(const char* name);
  ~QZRichTag() override;
  // Autoreleased.
  static QZRichTag* create(const char* name);

  virtual int getTag() { return m_nTag; }
  virtual void setTag(int tag) { m_nTag = tag; }

  // Nothing when the URL is the current one; else a new string replaces it.
  void setHref(const char* url);
  engine::String* getTagName() const { return m_pTagName; }
  // Null until a URL is set.
  engine::String* getHref() const { return m_pHref; }

 private:
  engine::String* m_pTagName;
  engine::String* m_pHref;
  int m_nTag;
};

}  // namespace QZGUI
