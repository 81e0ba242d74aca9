// Fixtures of the actor tests: the UI atlases the actor overlays read (the
// shadow, the loading placeholder, the bar frames and a digit strip), written
// as real MPK files and loaded through the UI sprite-frame cache.
#pragma once

#include <cstdint>
#include <string>

class QZTempDir;

namespace actortest {

struct Rgb {
  int r, g, b;
};

// The colours of the frames of the common atlas.
extern const Rgb kBorderColor;       // "actorborder", 64 x 10
extern const Rgb kActorBarColor;     // "actorbar", 60 x 6
extern const Rgb kMonsterBarColor;   // "monsterbar", 60 x 6
extern const Rgb kLostColor;         // "actorbar1", 60 x 6
extern const Rgb kShadowColor;       // "ActorShadow0", 32 x 16
extern const Rgb kPlaceholderColor;  // "LoadingDefaultBody", 16 x 32
extern const Rgb kExpColor;          // "exp", 12 x 8
extern const Rgb kMissColor;         // "battlemiss", 12 x 8
extern const Rgb kCritColor;         // "battlecrit", 16 x 8
// The digit strips "ui/number_x_new/battlenum1.png" (also 2, 4 and 5) hold
// 11 glyphs (kDigitGlyphs, "-0123456789" or "+0123456789"), battlenum3
// 12 ("+-0123456789"); each glyph is 10 x 12 of its own colour.
extern const char* const kDigitGlyphs;  // "+0123456789"
Rgb glyphColor(int index);

// Writes "ui/common_x_new.mpk" and "ui/number_x_new.mpk" into the folder,
// makes it the search path and loads both atlases.
void loadUIAtlases(const QZTempDir& folder);
// Writes and loads the character atlases: "ui/charactor_x_new" (title 5,
// 20 x 10) and "ui/small_pic_x_new" (NpcMissionState2 10 x 12, NpcType0
// 14 x 16). The common atlas holds "guildState1" (8 x 8).
extern const Rgb kGuildStateColor;
extern const Rgb kTitleColor;
extern const Rgb kMissionColor;
extern const Rgb kNpcTypeColor;
void loadCharacterAtlases(const QZTempDir& folder);
// Forgets every loaded atlas (as on a fresh machine).
void dropUIAtlases();

}  // namespace actortest
