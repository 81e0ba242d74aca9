// Proxy settings and server credentials a request may carry (neither owned by
// the request).
#pragma once

#include <cstdint>
#include <string>

struct ProxyInfo {
  std::string m_strHost;
  std::string m_strUser;
  std::string m_strPassword;
  std::string m_strAuthScheme;  // "basic", "digest", "gss-negotiate", "ntlm", else any
  int m_nUseMode = 0;           // 1: no proxy; 0: the proxy when enabled; other: always
  int m_nProxyType = 0;         // 0 HTTP, 4 SOCKS4, 5 SOCKS5
  uint16_t m_wPort = 0;
  bool m_bEnabled = false;
};

struct AccountInfo {
  std::string m_strUser;
  std::string m_strPassword;
  bool m_bBasic = false;  // basic authentication, else digest
};
