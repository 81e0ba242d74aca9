#pragma once
// A holder node of at most one content node (a child while it is set),
// replaced on demand; the still layers of the model preview.
#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

class QZImage : public engine::Node {
 public:
  static QZImage* create();
  ~QZImage() override;
  bool init() override;

  // Removes the current content (with clean-up) and adds the new one when
  // it is not null, taken from its parent first. The content is retained
  // while it is set: a script removing it leaves it to this holder.
  void setContent(engine::Node* content);
  engine::Node* getContent() const { return m_pContent; }
  // Tints the content when it is an engine sprite.
  void setColor(const engine::Color3B& color);

 private:
  engine::Node* m_pContent = nullptr;
};
