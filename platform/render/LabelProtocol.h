// The text of a label: what the label kinds share (TTF, bitmap-font and
// the labels cut from a picture strip).
#pragma once

namespace engine {

class LabelProtocol {
 public:
  virtual ~LabelProtocol() = default;
  virtual void setString(const char* text) = 0;
  virtual const char* getString() const = 0;
};

}  // namespace engine
