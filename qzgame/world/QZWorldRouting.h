#pragma once
// The routing of one server message between the game world and the
// scripts, as the game application does it: the world's handler by the
// message's category (0 onNetMessage, 4 catchBuffMsg, 5 catchSkillMsg,
// 15 onDropMsg, 35 catchTrafficMsg), then the script function
// "onServerMessage" (category, sub-id, the buffer at the handler's read
// position) unless a handler of category 0, 4 or 5 answered non-zero.
// Every other category reaches only the scripts. A message of one byte has
// sub-id 0; an empty one is dropped with a log line.
class QZGameWorld;
class QZStreamBuffer;

namespace qzworld {

// The buffer starts with the category and the sub-id. True when the
// scripts were called; pLeft: the unread bytes they were given.
bool routeServerMessage(QZGameWorld* pWorld, QZStreamBuffer* pMsg, int* pLeft = nullptr);

}  // namespace qzworld
