/*
 * Keeps one CBP reader per table name behind a lazily created single instance. addDataProvider
 * reads the schema, lets a new reader load the CBP file with it and stores the reader;
 * getDataProvider only looks names up. The provider owns the readers, so a pointer it handed out
 * dies with destroyInstance.
 */
#include "qzcore/core/qzGameDataProvider.h"

#include "common/log/QZLog.h"

namespace {
QZGameDataProvider* s_pProvider = nullptr;
}

QZGameDataProvider* QZGameDataProvider::shareInstance() {
  if (s_pProvider == nullptr) s_pProvider = new QZGameDataProvider();
  return s_pProvider;
}

void QZGameDataProvider::destroyInstance() {
  delete s_pProvider;
  s_pProvider = nullptr;
}

QZGameDataProvider::~QZGameDataProvider() {
  for (auto& entry : m_mapReaders) delete entry.second;
  m_mapReaders.clear();
  if (s_pProvider == this) s_pProvider = nullptr;
}

void QZGameDataProvider::addDataProvider(std::string szName, const char* szSchemaPath,
                                         const char* szCbpPath) {
  // The first registration of a name wins; replacing the entry would leak its reader.
  if (m_mapReaders.count(szName) != 0) return;
  QZCBPReader* pReader = new QZCBPReader();

  std::string szSchema;
  uint32_t nSize = 0;
  unsigned char* pSchema = QZCBPReader::readFileData(szSchemaPath, nSize);
  if (pSchema == nullptr) {
    // Registered empty: its readers see a table without rows.
    QZSingleton<QZLog>::get_instance().error(" ... QZGameDataProvider schema missing:%s",
                                             szSchemaPath ? szSchemaPath : "");
  } else {
    szSchema.assign(reinterpret_cast<const char*>(pSchema), nSize);
    delete[] pSchema;
    std::string szTry = szSchema;
    int nResult = pReader->loadFile(szTry, szCbpPath);
    if (nResult == QZCBPReader::LOAD_BAD_BODY || nResult == QZCBPReader::LOAD_BAD_DATA) {
      // A bad body or bad data gets one more attempt, starting from the untouched schema text in
      // case the first changed szTry.
      szTry = szSchema;
      pReader->loadFile(szTry, szCbpPath);
    }
  }
  m_mapReaders[szName] = pReader;
}

QZCBPReader* QZGameDataProvider::getDataProvider(std::string szName) {
  auto it = m_mapReaders.find(szName);
  return it == m_mapReaders.end() ? nullptr : it->second;
}
