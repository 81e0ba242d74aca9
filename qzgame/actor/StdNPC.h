#pragma once
// A non-player character (race 2): plays no actions, shows its "npc" body,
// a quest-state icon and a type icon that bob above it, and is shown only
// while it lies inside the view around the main player (checked every
// 400 ms, the view widened near the map's edges). Sorts above the other
// objects of its cell.
#include <cstdint>

#include "qzgame/actor/BaseActor.h"

class StdNPC : public BaseActor {
 public:
  static constexpr uint32_t kNameColor = 0x00FF00;
  static constexpr uint32_t kCheckPeriod = 400;

  // Constructs with the server id and runs init; autoreleased, or null.
  static StdNPC* createNPC(uint64_t qwServerId);
  explicit StdNPC(uint64_t qwServerId);
  ~StdNPC() override;

  void onTick(uint32_t nNow) override;
  bool onIsTouchSelf(engine::Touch* pTouch) override;
  // Entry n of "npc"; a missing one changes nothing.
  void onSetBodyMovieIndex(int nBody) override;
  void onSetAction(int nAction, int nDirection) override;
  // Message 1151 sets the quest state from its first parameter.
  void onDispatchActorMsg(ActorMessage* pMsg) override;
  // Green names; the description's wing and function fields carry the
  // quest state and the type.
  void onChangeDescription(const CharDescription& desc) override;

  // 0 removes the icon; n shows "ui/small_pic_x_new/NpcMissionState<n-1>.png"
  // (NpcType<n-1>.png for the type).
  void setMissionState(uint8_t btState);
  void setTypeStatus(uint8_t btType);
  void onIconPosChange();

  uint8_t getMissionState() const { return m_btMissionState; }
  uint8_t getTypeStatus() const { return m_btNpcType; }
  engine::Sprite* getMissionIcon() const { return m_pMissionIcon; }
  engine::Sprite* getTypeIcon() const { return m_pTypeIcon; }
  uint32_t getNextCheckTime() const { return m_dwNextCheckTime; }

 protected:
  // Replaces the icon by a sprite of the formatted frame (none for 0).
  void replaceIcon(engine::Sprite*& pIcon, const char* szFormat, uint8_t btValue);

  engine::Sprite* m_pMissionIcon;
  engine::Sprite* m_pTypeIcon;
  uint32_t m_dwNextCheckTime;
  int32_t m_nBobOffset;
  uint8_t m_btMissionState;
  uint8_t m_btNpcType;
};
