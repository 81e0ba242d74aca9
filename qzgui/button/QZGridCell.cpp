#include "qzgui/button/QZGridCell.h"

namespace QZGUI {

QZGridCell* QZGridCell::create() {
  QZGridCell* cell = new QZGridCell();
  if (!cell->init()) {
    delete cell;
    return nullptr;
  }
  cell->autorelease();
  return cell;
}

QZGridCell::QZGridCell() : m_pContent(nullptr) {}

QZGridCell::~QZGridCell() {
  engine::safeRelease(m_pContent);
}

bool QZGridCell::setContent(engine::Node* node, bool cleanup) {
  if (node == nullptr) return false;
  // Held from here on (its old cell or parent may be its only owner), and
  // while it is the content: a script may remove the cell's children.
  node->retain();
  deleteContent(cleanup);
  engine::Node* parent = node->getParent();
  QZGridCell* cell = dynamic_cast<QZGridCell*>(parent);
  if (cell != nullptr && cell->getContent() == node)
    cell->deleteContent(false);
  else if (parent != nullptr)
    node->removeFromParentAndCleanup(false);
  m_pContent = node;
  addChild(node, 1, node->getTag());
  return true;
}

bool QZGridCell::deleteContent(bool cleanup) {
  if (m_pContent == nullptr) return false;
  engine::Node* content = m_pContent;
  m_pContent = nullptr;
  removeChild(content, cleanup);
  content->release();
  return true;
}

}  // namespace QZGUI
