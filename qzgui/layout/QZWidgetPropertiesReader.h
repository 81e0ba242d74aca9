#pragma once
// Builds widget trees of the widget library from JSON layout files: each
// node's "classname" picks a widget class, its "options" are applied by
// the kind's options reader (every one applying the common widget options
// first), and its "children" are built in file order, appended to a scroll
// box for the scroll kinds or moved by the parent's anchor point and added
// for the others. Layout files come with downloaded updates: any value of
// the wrong kind reads as its default, and children nested deeper than
// kMaxDepth levels are left out with a log line.
//
// A reader object lives for one GUIReader::qzwidgetFromJsonFile call.
#include <string>

#include "platform/engine/JsonDocument.h"
#include "platform/engine/Object.h"

namespace QZGUI {
class QZWidget;
}

namespace engine {

class QZWidgetPropertiesReader : public Object {
 public:
  // Stores the folder, records the design size under the file name and
  // builds the root ("widgetTree"); null when there is none.
  virtual QZGUI::QZWidget* createWidget(const JsonValue& document, const char* folder,
                                        const char* fileName) = 0;
  // One node and, recursively, its children; null for a node without a
  // class name or of a kind that is not built.
  virtual QZGUI::QZWidget* widgetFromJsonDictionary(const JsonValue& node) = 0;

  // The folder of the layout file being read (empty at start).
  const std::string& getFilePath() const { return m_strFilePath; }

 protected:
  std::string m_strFilePath;
};

class QZWidgetPropertiesReader0250 : public QZWidgetPropertiesReader {
 public:
  // Nesting depth below the root beyond which children are left out.
  static constexpr int kMaxDepth = 64;

  QZGUI::QZWidget* createWidget(const JsonValue& document, const char* folder,
                                const char* fileName) override;
  QZGUI::QZWidget* widgetFromJsonDictionary(const JsonValue& node) override;

  virtual void setPropsForWidgetFromJsonDictionary(QZGUI::QZWidget* widget,
                                                   const JsonValue& options);
  virtual void setPropsForButtonFromJsonDictionary(QZGUI::QZWidget* widget,
                                                   const JsonValue& options);
  virtual void setPropsForCheckBoxFromJsonDictionary(QZGUI::QZWidget* widget,
                                                     const JsonValue& options);
  virtual void setPropsForImageViewFromJsonDictionary(QZGUI::QZWidget* widget,
                                                      const JsonValue& options);
  virtual void setPropsForLabelFromJsonDictionary(QZGUI::QZWidget* widget,
                                                  const JsonValue& options);
  virtual void setPropsForLabelAtlasFromJsonDictionary(QZGUI::QZWidget* widget,
                                                       const JsonValue& options);
  virtual void setPropsForLabelBMFontFromJsonDictionary(QZGUI::QZWidget* widget,
                                                        const JsonValue& options);
  virtual void setPropsForLoadingBarFromJsonDictionary(QZGUI::QZWidget* widget,
                                                       const JsonValue& options);
  virtual void setPropsForSliderFromJsonDictionary(QZGUI::QZWidget* widget,
                                                   const JsonValue& options);
  virtual void setPropsForTextFieldFromJsonDictionary(QZGUI::QZWidget* widget,
                                                      const JsonValue& options);
  virtual void setPropsForRichTextFieldFromJsonDictionary(QZGUI::QZWidget* widget,
                                                          const JsonValue& options);
  virtual void setPropsForLayoutFromJsonDictionary(QZGUI::QZWidget* widget,
                                                   const JsonValue& options);
  virtual void setPropsForPageViewFromJsonDictionary(QZGUI::QZWidget* widget,
                                                     const JsonValue& options);
  virtual void setPropsForScrollViewFromJsonDictionary(QZGUI::QZWidget* widget,
                                                       const JsonValue& options);

 protected:
  // The image string of an image sub-object of the options: resource type
  // 0 is the layout's folder followed by "path" (the fallback, or "", when
  // the path is missing or empty), 1 is "path" unchanged (a UI-atlas frame
  // name), any other type "".
  std::string imageString(const JsonValue& options, const char* key,
                          const std::string& fallback = std::string()) const;

 private:
  int m_nDepth = 0;
};

}  // namespace engine
