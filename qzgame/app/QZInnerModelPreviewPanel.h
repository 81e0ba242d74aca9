#pragma once
// The large picture of a character on the character screens: body, weapon
// and wing slots, each a still image (from the slot's image package) or an
// animated movie (from a named animation package), plus an "inner" effect
// movie per slot. A slot value holds the layer id in its low 16 bits (0:
// empty) and the effect id in its high 16 bits (0: none).
//
// Children, back to front: wing effect (at (0, -135)), wing movie, wing
// image, body movie, body image, weapon image, weapon movie, body effect,
// weapon effect.
#include <array>
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Types.h"

class MDPMovie;
class QZImage;
class QZSprite;

constexpr const char* IMG_HUMAN_BODY = "human/modelinner";
constexpr const char* IMG_WEAPON = "weapon";
constexpr const char* IMG_WING = "swing/modelinner";
constexpr const char* MDP_HUMAN_BODY_INNER_EFF = "human/bodyinner";
constexpr const char* MDP_HAND_INNER = "human/handinner";
constexpr const char* MDP_FOOT_INNER = "human/footinner";

class QZInnerModelPreviewPanel : public engine::Node {
 public:
  static QZInnerModelPreviewPanel* create();
  QZInnerModelPreviewPanel();
  ~QZInnerModelPreviewPanel() override;
  bool init() override;
  void setZOrder(int zOrder) override;

  // folder empty: the still image of the slot's package; otherwise the
  // animation of that package, frames [firstFrame, firstFrame + frameCount)
  // (-1: to the last), played without end. The value the slot holds
  // already changes nothing.
  void setBody(int value, std::string folder, int firstFrame, int frameCount);
  void setWeapon(int value, std::string folder, int firstFrame, int frameCount);
  void setWing(int value, std::string folder, int firstFrame, int frameCount);
  // The three slots from the still-image packages, and the sex id.
  void setDate(int body, int sex, int weapon, int wing);

  int getBody() const { return m_nBodyId; }
  int getSex() const { return m_nSexId; }
  int getWeapon() const { return m_nWeaponId; }
  int getWing() const { return m_nWingId; }
  void setSex(int sex) { m_nSexId = sex; }

  void play();
  void stop();
  // Stops, empties every layer and sets the four ids to -1 (the effect ids
  // stay).
  void clear();
  // Tints the images and the three movies, not the effects.
  void setColor(const engine::Color3B& color);
  // The wing image in grey (a texture still loading turns grey when it
  // arrives, unless the wing changed or the panel went first) or in colour.
  void setWingGray(bool gray);
  void setWingGrayCallback(QZSprite* sprite);

  QZImage* getBodyImage() const { return m_pBodyImage; }
  QZImage* getWeaponImage() const { return m_pWeaponImage; }
  QZImage* getWingImage() const { return m_pWingImage; }
  MDPMovie* getBodyMovie() const { return m_pBodyMovie; }
  MDPMovie* getWeaponMovie() const { return m_pWeaponMovie; }
  MDPMovie* getWingMovie() const { return m_pWingMovie; }
  MDPMovie* getBodyEffect() const { return m_pBodyEffect; }
  MDPMovie* getWeaponEffect() const { return m_pWeaponEffect; }
  MDPMovie* getWingEffect() const { return m_pWingEffect; }
  int getBodyEffectId() const { return m_nBodyEffectId; }
  int getWeaponEffectId() const { return m_nWeaponEffectId; }
  int getWingEffectId() const { return m_nWingEffectId; }

 private:
  struct Slot {
    int* layerId;
    int* effectId;
    QZImage* image;
    MDPMovie* movie;
    MDPMovie* effect;
    const char* imagePackage;
    const char* effectPackage;
    bool stopsOnEmpty;  // the body's movies also stop when emptied
  };

  // False when the slot holds the value already.
  bool setSlot(const Slot& slot, int value, const std::string& folder, int firstFrame,
               int frameCount);
  // The nine layers, back to front.
  std::array<engine::Node*, 9> layers() const;
  void onWingTextureLoaded(engine::Object* sprite);
  void cancelGreyWing();

  int m_nBodyId = 0;
  int m_nSexId = 0;
  int m_nWeaponId = 0;
  int m_nWingId = 0;
  int m_nWingEffectId = 0;
  int m_nBodyEffectId = 0;
  int m_nWeaponEffectId = 0;
  QZImage* m_pBodyImage;
  QZImage* m_pWeaponImage;
  QZImage* m_pWingImage;
  MDPMovie* m_pBodyMovie;
  MDPMovie* m_pWeaponMovie;
  MDPMovie* m_pWingMovie;
  MDPMovie* m_pWingEffect;
  MDPMovie* m_pBodyEffect;
  MDPMovie* m_pWeaponEffect;               // the nine retained: a script may remove them
  QZSprite* m_pPendingGreyWing = nullptr;  // retained while its texture loads
};
