#pragma once
// What the application tests start the game from, for the tests that link
// the static libraries (GameAppEnv) and for the ones that drive libqzgame.so
// through a Java machine (tests/jni): the test application packages, the
// start script that records the native side's calls into the scripts, and
// the reads of that record.
//
// The start script ("platform/preMain.lua" in the package) records each
// call as a text in the global table `seen`: "showUpdate(65533)",
// "showCheckUpdate", "msg 7.3:4" (onServerMessage with the unread bytes of
// the body), "data(6,3)" (QZDataEventDispatcher_dispatchEvent); it counts
// its runs in `startCount` and sets Lang.gold to "Gold".
#include <string>
#include <vector>

namespace apptest {

// Writes the three packages into the folder (ending in "/"):
// game.apk (start script and packaged store), nostore.apk (start script
// only) and bad.apk (a store whose bytes fail their CRC); false on failure.
bool writePackages(const std::string& sFolder);
// The packaged store's bytes.
const std::string& packagedStore();
// Opens a package as the application package of new file utilities,
// keeping the writable folder and the search paths.
bool usePackage(const std::string& sPath);
// Registers the recorder's native helper (qztest_bodyLeft) on the engine's
// script state: before the start script runs.
void registerScriptHelpers();

std::vector<std::string> takeSeen();
// The same without the connection's state changes ("data(6,...)"): the
// client of an earlier test may still be reconnecting.
std::vector<std::string> takeSteps();
// Runs Lua code on the application's script state; false on an error.
bool lua(const std::string& sCode);

}  // namespace apptest
