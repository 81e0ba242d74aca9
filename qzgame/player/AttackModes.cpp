/*
 * Stateless checks of whether one player may attack another: allows picks the test by mode number
 * and passes team and guild questions to functions that can also be called alone.
 */
#include "qzgame/player/AttackModes.h"

namespace {

// A server prefix such as "[S2]" is not part of the guild.
std::string withoutPrefix(const std::string& s) {
  const size_t n = s.find(']');
  // "[S2]Wolves" and "Wolves" both give "Wolves".
  return n == std::string::npos ? s : s.substr(n + 1);
}

}  // namespace

bool AttackModes::otherTeam(int nSelfTeam, int nOtherTeam) {
  return nSelfTeam == 0 || nSelfTeam != nOtherTeam;
}

bool AttackModes::otherGuild(const std::string& strSelf, const std::string& strOther) {
  if (strSelf.empty()) return true;
  return withoutPrefix(strSelf) != withoutPrefix(strOther);
}

bool AttackModes::allows(int nMode, const Side& self, const Side& other) {
  switch (nMode) {
    case kTeam:
      return otherTeam(self.nTeamId, other.nTeamId);
    case kGuild:
      return otherGuild(self.strGuild, other.strGuild);
    case kRedName:
      // The mask drops the top byte, so 0xFFFF0000 also counts as red.
      return (other.dwNameColor & 0xFFFFFFu) == kRedNameColor;
    case kAll:
      return true;
    default:
      // Mode 0 and unknown numbers forbid the attack.
      return false;
  }
}
