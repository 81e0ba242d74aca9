// Request and response records and their pools.
#include <dirent.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qznet/curl/QZCurlClient.h"
#include "qznet/curl/QZCurlRequest.h"
#include "qznet/curl/QZCurlResponse.h"

namespace {

// Checks the request and response records on their own, without a server or a started worker:
// defaults, setter rules, and what release and cleanResult leave behind. Several tests read a
// record after giving it back, which works because the pool clears a block and keeps it for reuse.
// open_descriptors also counts ".", ".." and the descriptor opendir itself uses, so only the
// difference between two calls has a meaning.
int open_descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

TEST(CurlRecords, FreshRequestHasTheDefaults) {
  QZCurlRequest* r = QZCurlRequest::allocObject();
  EXPECT_EQ(QZCurlRequest::HTTP_NONE, r->getRequestType());
  EXPECT_EQ(QZCurlRequest::STREAM_MEMORY, r->getDataStreamType());
  EXPECT_EQ(0, r->getRangeFrom());
  EXPECT_EQ(-1, r->getRangeTo());
  EXPECT_EQ(3, r->getTimeoutForConnect());
  EXPECT_EQ(300, r->getTimeoutForRead());
  // Read in milliseconds but set in seconds, so the default is 600 s.
  EXPECT_EQ(600000, r->getTimeoutForPerform());
  EXPECT_EQ(0, r->getRetryCount());
  EXPECT_FALSE(r->isResume());
  EXPECT_FALSE(r->isVerbose());
  EXPECT_EQ(nullptr, r->getRequestData());
  EXPECT_EQ(0u, r->getRequestDataSize());
  EXPECT_EQ(nullptr, r->getProxyInfo());
  EXPECT_EQ(nullptr, r->getAccountInfo());
  EXPECT_EQ(nullptr, r->getResultCallBack());
  r->release();
}

TEST(CurlRecords, SettersKeepTheirRules) {
  QZCurlRequest* r = QZCurlRequest::allocObject();
  struct {
    int seconds;
    int ms;
  } perform[] = {{-5, 1000}, {0, 0}, {45, 45000}, {10, 10000}};
  // Seconds are multiplied by 1000, so 45 gives 45000. Zero stays zero, while a negative value
  // becomes one second.
  for (auto& c : perform) {
    r->setTimeoutForPerform(c.seconds);
    EXPECT_EQ(c.ms, r->getTimeoutForPerform()) << c.seconds;
  }
  r->setRetryCount(-3);
  EXPECT_EQ(0, r->getRetryCount());
  r->setRangeFromValue(700);
  // A negative start is ignored and leaves 700 in place; zero is a valid start and replaces it.
  r->setRangeFromValue(-1);
  EXPECT_EQ(700, r->getRangeFrom());
  r->setRangeFromValue(0);
  EXPECT_EQ(0, r->getRangeFrom());

  // The size is passed along, so the zero byte at index 1 does not end the data, and the last byte
  // reads back as 255, not -1.
  const char bytes[] = {'a', 0, 'b', '\xff'};
  r->setRequestData(bytes, sizeof(bytes));
  ASSERT_EQ(4u, r->getRequestDataSize());
  EXPECT_EQ(0xffu, r->getRequestData()[3]);
  std::vector<std::string> lines = {"X-One: 1", "X-Two: 2"};
  r->setHeaders(lines);
  // Emptying the caller's list shows that the request holds its own copy.
  lines.clear();
  EXPECT_EQ(2u, r->getHeaders().size());
  r->release();
}

TEST(CurlRecords, ClearClosesTheBodyFileAndForgetsEverything) {
  const int before = open_descriptors();
  QZCurlRequest* r = QZCurlRequest::allocObject();
  // The request takes over the FILE and closes it on release, so the caller must not close it too.
  r->setBodyFile(tmpfile());
  ASSERT_NE(nullptr, r->getBodyFile());
  EXPECT_EQ(before + 1, open_descriptors());
  r->setURL("http://127.0.0.1/x");
  r->setTag("7");
  r->setRequestType(QZCurlRequest::HTTP_GET);
  r->setRequestData("abc", 3);
  r->release();  // the pool clears it
  EXPECT_EQ(before, open_descriptors());
  EXPECT_EQ(nullptr, r->getBodyFile());
  EXPECT_TRUE(r->getURL().empty());
  EXPECT_TRUE(r->getTag().empty());
  EXPECT_EQ(QZCurlRequest::HTTP_NONE, r->getRequestType());
  EXPECT_EQ(0u, r->getRequestDataSize());
}

TEST(CurlRecords, PoolsGrowWhenEmptyAndTakeEveryBlockBack) {
  std::set<QZCurlRequest*> first;
  std::vector<QZCurlRequest*> taken;
  for (int i = 0; i < 21; ++i) taken.push_back(QZCurlRequest::allocObject());
  first.insert(taken.begin(), taken.end());
  // 21 different addresses also prove that no block was handed out twice.
  EXPECT_EQ(21u, first.size());  // the 21st is a new block
  for (QZCurlRequest* r : taken) r->release();
  taken.clear();
  // All 21 are free again: taking 21 hands out exactly those blocks.
  for (int i = 0; i < 21; ++i) taken.push_back(QZCurlRequest::allocObject());
  // Compared as sets, because the order in which the pool hands out blocks does not matter.
  EXPECT_EQ(first, std::set<QZCurlRequest*>(taken.begin(), taken.end()));
  for (QZCurlRequest* r : taken) r->release();

  QZCurlResponse* a = QZCurlResponse::allocObject();
  QZCurlResponse* b = QZCurlResponse::allocObject();
  EXPECT_NE(a, b);
  a->release();
  b->release();
}

TEST(CurlRecords, CleanResultGivesBothRecordsBackEmptied) {
  QZCurlRequest* req = QZCurlRequest::allocObject();
  req->setURL("http://127.0.0.1/y");
  QZCurlResponse* res = QZCurlResponse::allocObject();
  res->setCurlRequest(req);
  res->getResponseData().assign(100, 'x');
  res->setErrorBuffer("boom");
  res->setResponseCode(503);
  // Set to true, against the default, so that the reset to false below can be seen.
  res->setSucceed(true);
  QZCurlClient::shareInstance()->cleanResult(res);
  EXPECT_TRUE(res->getResponseData().empty());
  EXPECT_TRUE(res->getErrorBuffer().empty());
  EXPECT_EQ(nullptr, res->getCurlRequest());
  EXPECT_EQ(0, res->getResponseCode());
  EXPECT_FALSE(res->isSucceed());
  EXPECT_TRUE(req->getURL().empty());
  QZCurlClient::shareInstance()->cleanResult(nullptr);  // ignored
}

}  // namespace
