#pragma once
// Which other player characters the local player may attack under its
// attack mode: 0 none, 1 all but teammates, 2 all but guild members, 3 only
// red-named players, 4 all.
#include <cstdint>
#include <string>

class AttackModes {
 public:
  AttackModes() = delete;

  enum Mode { kNone = 0, kTeam = 1, kGuild = 2, kRedName = 3, kAll = 4 };
  static constexpr uint32_t kRedNameColor = 0xFF0000;  // 0xRRGGBB

  struct Side {
    int nTeamId;
    std::string strGuild;
    uint32_t dwNameColor;
  };

  // The rule of the mode for the player `self` and the other player `other`.
  static bool allows(int nMode, const Side& self, const Side& other);
  // Mode 1: without a team every player; else those of another team.
  static bool otherTeam(int nSelfTeam, int nOtherTeam);
  // Mode 2: without a guild every player; else those whose guild name differs
  // once each name loses what goes up to its first ']' (a server prefix).
  static bool otherGuild(const std::string& strSelf, const std::string& strOther);
};
