#pragma once
// A player character: the other players on the map and, through
// LocalPlayer, the player's own. Besides the base actor's body it shows a
// weapon, a wing and a mount layer and an optional body effect, replaces the
// walking and standing animations while riding, swimming, kissing, carrying
// or in the DongFang state, plays actions from the human rows of the action
// tables, holds a ready stance after attacks and applies the server's
// description and property records. Above it stand an optional title icon,
// the guild line (state icon and guild name) and the name.
//
// Model node (the base actor's body root), z-order whatever the facing:
//   mount 0, body 1, weapon 2, wing holder 3 (wing inside), weapon effect 4;
// directions 5 to 7 mirror the whole model node. The body effect is a child
// of the character at z 10.
//
// Packages ("weapon", "swing", "mount/model", "human/...") may still be
// loading when installed: the layer stays empty until core event 1 reports
// its own package loaded, then the current action is set again.
#include <cstdint>
#include <string>

#include "qzgame/actor/BaseActor.h"

class Human : public BaseActor {
 public:
  // State bits of the property's "state" value.
  enum StateBit {
    kStateRide = 2,
    kStatePractice = 3,
    kStateStalling = 4,
    kStateDead = 7,
    kStateSwimming = 17,
    kStateSwimmingKiss = 18,
    kStateFastBattling = 19,
    kStateLandKiss = 20,
    kStateCorpsBattle = 21,
    kStateCarrier = 22,
    kStatePassenger = 23,
    kStateDongFang = 24,
    kStateOwnPet = 25,
  };
  static constexpr uint32_t kDefaultNameColor = 0x185AAD;

  // Constructs with the server id and runs init; autoreleased, or null.
  static Human* createHuman(uint64_t qwServerId);
  explicit Human(uint64_t qwServerId);
  ~Human() override;

  // The guild label and icon, the base init, then the layers.
  bool init() override;

  // ---- base actor operations ----
  void updateActorState() override;
  void setNameShow(bool bShow) override;
  void setShowModel(bool bShow) override;
  void onUpdateAnimation(uint32_t nNow) override;
  void onSetBodyMovieIndex(int nBody) override;
  // Entry n of "human/model".
  MDPFrameCache* onGetBodyMovieByDirectory(int nId) override;
  void onCheckNeedLoadBodyAction() override;
  void onRefreshAction() override;
  void onSetToIdleAction() override;
  void onSetAction(int nAction, int nDirection) override;
  void onChangeDescription(const CharDescription& desc) override;
  void onChangePropertys(const QZActorProperty& prop) override;
  void onFadeSurface(int nAlpha) override;
  // Fields split at backslashes: 0 the name, 2 the guild, 3 to 5 the extras.
  void onSpiliterNameStr(const std::string& szName) override;
  void delayForNameChanged() override;
  void onUpdateNameOffset() override;
  int getJob() override { return m_nJob; }
  int getcircel() override { return m_nCircel; }

  // ---- getters ----
  MDPAnimation* getWeaponAnima() const { return m_pWeaponAnima; }
  int getWeaponShadow() const { return m_nWeaponShadow; }
  std::string getGuildName() const { return m_strGuildName; }
  int getWeapon() const { return m_nWeapon; }
  int getWing() const { return m_nWing; }
  int getHorse() const { return m_nHorse; }
  int getHorseLevel() const { return m_nHorseLevel; }
  int getHorseID() const { return m_nHorseID; }
  int getMountType() const { return m_nMountType; }
  bool getOnHorse() const { return m_bOnHorse; }
  bool getSwimming() const { return m_bSwimming; }
  bool getStalling() const { return m_bStalling; }
  bool getFastBattling() const { return m_bFastBattling; }
  bool getPractice() const { return m_bPractice; }
  bool getSwimmingKiss() const { return m_bSwimmingKiss; }
  bool getLandKiss() const { return m_bLandKiss; }
  bool getDongFang() const { return m_bDongFang; }
  bool getCorpsBattle() const { return m_bCorpsBattle; }
  bool getCarrier() const { return m_bCarrier; }
  bool getPassengger() const { return m_bPassengger; }
  bool getOwnPet() const { return m_bOwnPet; }
  bool isStalling() const { return m_bStalling; }
  // Riding a standing mount (kind 2 or 4) / a ridden one (kind 1 or 3).
  bool isHorseStand() const { return m_bOnHorse && (m_nMountType == 2 || m_nMountType == 4); }
  bool isHorseRide() const { return m_bOnHorse && (m_nMountType == 1 || m_nMountType == 3); }
  // A mount that walks through barriers (kind 3 or 4), ridden or not.
  bool isBarrierFreeRide() const { return m_nMountType == 3 || m_nMountType == 4; }
  const std::string& getNameExtra(int i) const { return m_strNameExtra[i < 0 ? 0 : i > 2 ? 2 : i]; }
  double getExpiryTime() const { return m_dExpiryTime; }
  int getVipFlag() const { return m_nVipFlag; }
  int getZhenYin() const { return m_nZhenYin; }
  int getTitle() const { return m_nTitle; }
  uint32_t getGuildColor() const { return m_nGuildColor; }
  // World time at which the ready stance ends; 0 none.
  uint32_t getReadyEndTime() const { return m_nReadyEndTime; }
  void clearReadyEndTime() { m_nReadyEndTime = 0; }

  // ---- states and layers ----
  // The action shown for `nAction` in the current character state.
  void tranStateAction(int& nAction) const;
  void setWeaponIndex(int nWeapon);
  void setWingIndex(int nWing);
  void setHorseIndex(int nHorse);
  void setWeaponMovie(MDPFrameCache* pPackage);
  void setWingMovie(MDPFrameCache* pPackage);
  void setHorsePackage(MDPFrameCache* pPackage);
  // Mounts or dismounts; the second argument has no effect.
  void rideHorse(bool bRide, bool bFlag);
  // Type 0 removes the body effect, type 1 shows entry `nId` of "human/body".
  void setBodyEffect(int nType, int nId);
  // The weapon, wing and mount effects show nothing.
  void setWeaponEffect(int nType, int nId);
  void setWingEffect(int nType, int nId);
  void setHorseEffect(bool bShow);
  // ACT_PREPARE holds ACT_PREPARE_READY for the hit pause + 100 ms, any
  // other action ACT_READY for the hit pause.
  void setToReadyAction(int nAction);
  void updateHumanMovie();
  void setShadowState();
  void switchDirIndex();

  // ---- labels and team (the main player is LocalPlayer::getMainPlayer) ----
  // State 1 or more shows "ui/common_x_new/guildState<state>.png".
  void setGuildInfo(int nState, uint32_t dwColor);
  // 0 removes the title icon, n shows "ui/charactor_x_new/<n>.png".
  void setTitle(int nTitle);
  int getTeamID() const { return m_nTeamID; }
  bool hasTeam() const { return m_nTeamID != 0; }
  bool isTeammate(const Human* pOther) const;
  bool isTeamLeader() const { return (uint32_t(m_nSocialMask) >> 5) & 1u; }
  // The actor's owner name is this character's name; false for null.
  bool isSlave(const BaseActor* pActor) const;
  CNameLabel* getGuildLabel() const { return m_pGuildLabel; }
  engine::Sprite* getGuildIcon() const { return m_pGuildIcon; }
  engine::Sprite* getTitleIcon() const { return m_pTitleIcon; }
  engine::Sprite* getWingNode() const { return m_pWingNode; }
  MDPAnimation* getWingAnima() const { return m_pWingAnima; }
  MDPAnimation* getHorseAnima() const { return m_pHorseAnima; }
  MDPAnimation* getBodyEffect() const { return m_pBodyEffect; }

  static void onLoadWeaponMovieComplete(const EVENT* pEvent, void* pUserData);
  static void onLoadWingMovieComplete(const EVENT* pEvent, void* pUserData);
  static void onLoadHorseMovieComplete(const EVENT* pEvent, void* pUserData);

 protected:
  void decodeState();
  // Not swimming, kissing, carrying or in the DongFang state.
  bool layersAllowed() const;
  // Gives the package's frames to the layer, or empties it and waits for the
  // package through the handler.
  void installPackage(MDPFrameCache*& pCurrent, MDPFrameCache* pPackage, MDPAnimation* pLayer,
                      void (*pfnHandler)(const EVENT*, void*));
  static void packageLoaded(Human* pHuman, MDPFrameCache* pPackage, MDPAnimation* pLayer,
                            void (*pfnHandler)(const EVENT*, void*));
  // Applies the per-frame intervals of the job's "actionconfig" row.
  void applyJobFrameIntervals();
  // A teammate of the main player.
  bool isMainPlayerTeammate() const;

  MDPAnimation* m_pWeaponAnima;
  int32_t m_nWeaponShadow;
  int32_t m_nJob;
  std::string m_strGuildName;
  int32_t m_nCircel;
  int32_t m_nWeapon, m_nWing;
  int32_t m_nHorse, m_nHorseLevel, m_nHorseID;
  double m_dExpiryTime;
  MDPFrameCache* m_pWeaponPackage;
  MDPFrameCache* m_pWingPackage;
  MDPFrameCache* m_pHorsePackage;
  MDPAnimation* m_pWingAnima;
  engine::Sprite* m_pWingNode;
  MDPAnimation* m_pHorseAnima;
  MDPAnimation* m_pBodyEffect;
  MDPAnimation* m_pWeaponEffect;
  MDPAnimation* m_pWingEffect;
  MDPAnimation* m_pHorseEffect;
  int32_t m_nBodyEffectType, m_nBodyEffectID;
  int32_t m_nWeaponEffectID, m_nWingEffectID;
  int32_t m_nSocialMask, m_nTeamID, m_nTitle, m_nVipFlag, m_nZhenYin;
  int32_t m_nMountType;
  int32_t m_nRideMountType;
  uint32_t m_nReadyEndTime;
  std::string m_strNameExtra[3];
  bool m_bOnHorse, m_bSwimming, m_bStalling, m_bFastBattling, m_bPractice, m_bSwimmingKiss;
  bool m_bLandKiss, m_bDongFang, m_bCorpsBattle, m_bCarrier, m_bPassengger, m_bOwnPet;
  // labels
  CNameLabel* m_pGuildLabel;
  engine::Sprite* m_pGuildIcon;
  engine::Sprite* m_pTitleIcon;
  uint32_t m_nGuildColor;
};
