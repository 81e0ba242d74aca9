#ifndef QZCORE_CORE_QZGAMEDATAPROVIDER_H
#define QZCORE_CORE_QZGAMEDATAPROVIDER_H

// The registry of loaded data tables. The scripts register every table at
// start-up (name, schema file, CBP file); native code asks for a table by
// name and reads it through the reader's root view.

#include <map>
#include <string>

#include "qzcore/cbp/qzCbpReader.h"

// Table names of the framework.
#define CORE_CBP_GLOBALCONFIG "globalconfig"
#define CORE_CBP_AI "ai"
#define CORE_CBP_SKILL "skill"
#define CORE_CBP_BUFF "buff"
#define CORE_CBP_SCENE "scene"
#define CORE_CBP_MONSTERSAY "monstersay"
// Table names of the game.
#define CBP_SKILL "skill"
#define CBP_SCENE "scene"
#define CBP_ACTIONCONFIG "actionconfig"
#define CBP_MONSTER "monster"
#define CBP_NPC "npc"
#define CBP_MISC "misc"
#define CBP_ITEM "item"
#define CBP_EQVALUATION "equipvaluation"
#define CBP_SUIT "suit"

class QZGameDataProvider {
 public:
  static QZGameDataProvider* shareInstance();
  // Deletes the provider made by shareInstance; the next call makes a new one.
  static void destroyInstance();

  // Loads and registers a table; nothing when the name is already registered.
  // A table that fails to load is registered all the same (it reads empty).
  void addDataProvider(std::string szName, const char* szSchemaPath, const char* szCbpPath);
  // The reader registered under the name, or null.
  QZCBPReader* getDataProvider(std::string szName);

  ~QZGameDataProvider();

 private:
  QZGameDataProvider() = default;
  std::map<std::string, QZCBPReader*> m_mapReaders;
};

#endif
