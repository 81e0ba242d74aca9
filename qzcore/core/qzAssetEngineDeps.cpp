// The engine services of the asset loaders: the writable folder, the
// script handler call and the application package reader.
#include "qzcore/core/qzAssetDeps.h"

#include "platform/engine/FileUtils.h"
#include "platform/engine/LuaEngine.h"
#include "platform/engine/LuaStack.h"
#include "platform/engine/PackageReader.h"

struct AssetPackageReader {
  engine::PackageReader reader;
};

std::string asset_writable_path() {
  return engine::FileUtils::sharedFileUtils()->getWritablePath();
}

void asset_call_script_handler(int handler, void* data, int length) {
  engine::LuaEngine* lua =
      dynamic_cast<engine::LuaEngine*>(engine::ScriptEngineManager::getScriptEngine());
  if (!lua || handler <= 0) return;
  engine::LuaStack* stack = lua->getLuaStack();
  if (data)
    stack->pushLightUserdata(data);
  else
    stack->pushNil();
  stack->pushInt(length);
  stack->executeFunctionByHandler(handler, 2);
  stack->clean();
  lua->removeScriptHandler(handler);
}

AssetPackageReader* asset_package_open(const char* prefix) {
  // Kept also when the package cannot be opened: its reads still ask the
  // asset store first. A host without an application package has none to
  // open (no failure).
  AssetPackageReader* package = new AssetPackageReader;
  const std::string path = engine::PackageReader::getApplicationPackagePath();
  if (!path.empty()) package->reader.open(path, prefix ? prefix : "");
  return package;
}

unsigned char* asset_package_read(AssetPackageReader* package, const char* name, uint32_t& length) {
  length = 0;
  if (!package || !name) return nullptr;
  unsigned long size = 0;
  unsigned char* data = package->reader.getFileData(name, &size);
  if (data && size > 0xFFFFFFFFul) {
    delete[] data;
    return nullptr;
  }
  length = static_cast<uint32_t>(size);
  return data;
}

void asset_package_free(unsigned char* data) {
  delete[] data;
}

void asset_package_close(AssetPackageReader* package) {
  delete package;
}
