#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "ProxySetting.h"
#include "RawListener.h"
#include "proxyTunnel.h"

namespace {

ProxySetting proxyAt(const std::string& text) {
  ProxySetting setting;
  std::string error;
  EXPECT_TRUE(ProxySetting::parse(text, &setting, &error)) << error;
  return setting;
}

TEST(ProxySetting, ReadsHostPortAndPercentDecodedCredentials) {
  struct { const char* text; const char* host; int port; const char* display; const char* user; const char* password; } cases[] = {
      {"http://127.0.0.1:3128", "127.0.0.1", 3128, "127.0.0.1:3128", "", ""},
      {"HTTP://proxy.example:8080/", "proxy.example", 8080, "proxy.example:8080", "", ""},
      {"http://[::1]:3128", "::1", 3128, "[::1]:3128", "", ""},
      {"http://alice:p%40ss%3Aword@proxy:1", "proxy", 1, "proxy:1", "alice", "p@ss:word"},
      {"http://al%20ice:a@b@proxy:65535", "proxy", 65535, "proxy:65535", "al ice", "a@b"},
      {"http://alice:@proxy:3128", "proxy", 3128, "proxy:3128", "alice", ""},
  };
  for (auto& c : cases) {
    ProxySetting s = proxyAt(c.text);
    EXPECT_EQ(s.host(), c.host) << c.text;
    EXPECT_EQ(s.port(), c.port) << c.text;
    EXPECT_EQ(s.displayName(), c.display) << c.text;
    EXPECT_EQ(s.hasCredentials(), *c.user != '\0') << c.text;
    EXPECT_EQ(s.user(), c.user) << c.text;
    EXPECT_EQ(s.password(), c.password) << c.text;
  }
}

TEST(ProxySetting, RefusesEverythingElseWithoutQuotingThePassword) {
  const char* form = " It must be http://[user:password@]host:port.";
  const std::string scheme = std::string("The proxy setting does not begin with http://.") + form;
  const std::string noHostPort = std::string("The proxy setting does not name a host and a port.") + form;
  const std::string port = "The proxy setting's port is invalid: it must be a whole number from 1 to 65535.";
  const std::string credentials =
      "The proxy setting's user name and password are not of the form user:password, percent-encoded.";
  struct { const char* text; std::string error; } cases[] = {
      {"https://u:secret@proxy:3128", scheme},
      {"proxy:3128", scheme},
      {"", scheme},
      {"http://u:secret@proxy", noHostPort},
      {"http://u:secret@[::1:3128", noHostPort},
      {"http://u:secret@[proxy]:3128", noHostPort},
      {"http://u:secret@:3128", noHostPort},
      {"http://u:secret@proxy:0", port},
      {"http://u:secret@proxy:65536", port},
      {"http://u:secret@proxy:31x8", port},
      {"http://u:secret@proxy:3128/path", std::string("The proxy setting holds a path, query or fragment.") + form},
      {"http://u:secret@proxy:3128?q", std::string("The proxy setting holds a path, query or fragment.") + form},
      {"http://u:secret@pro xy:3128", "The proxy setting's host holds a character a host name cannot have."},
      {"http://secret@proxy:3128", credentials},
      {"http://:secret@proxy:3128", credentials},
      {"http://u:secret%zz@proxy:3128", credentials},
      {"http://u:secret%4@proxy:3128", credentials},
      {"http://u:secret%0d%0aX:1@proxy:3128", credentials},
  };
  for (auto& c : cases) {
    ProxySetting setting = proxyAt("http://kept:1");
    std::string error;
    EXPECT_FALSE(ProxySetting::parse(c.text, &setting, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(setting.displayName(), "kept:1") << c.text;
  }
}

// A loopback peer that plays a proxy: takes one connection, keeps the
// request head it gets and sends a set answer (none when empty); then it
// closes at once, or waits until the client has gone.
class ScriptedProxy {
 public:
  ScriptedProxy(std::string answer, bool closeAtOnce)
      : listener_("127.0.0.1", true), answer_(std::move(answer)), closeAtOnce_(closeAtOnce),
        thread_([this] { serve(); }) {}
  ~ScriptedProxy() { finish(); }
  ProxySetting setting(const std::string& credentials = "") const {
    return proxyAt("http://" + credentials + "127.0.0.1:" + std::to_string(listener_.port()));
  }
  // The request received, once the client has closed its end.
  const std::string& finish() {
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  void serve() {
    OwnedDescriptor peer = listener_.accept();
    char buf[4096];
    ssize_t n;
    while (request_.find("\r\n\r\n") == std::string::npos &&
           (n = read(peer.get(), buf, sizeof buf)) > 0) {
      request_.append(buf, static_cast<size_t>(n));
    }
    if (!answer_.empty()) send(peer.get(), answer_.data(), answer_.size(), MSG_NOSIGNAL);
    while (!closeAtOnce_ && read(peer.get(), buf, sizeof buf) > 0) {
    }
  }

  RawListener listener_;
  std::string answer_;
  bool closeAtOnce_;
  std::string request_;
  std::thread thread_;
};

TEST(ProxyTunnel, SendsOneConnectRequestWithTheCredentialsToTheProxyOnly) {
  struct { const char* target; const char* credentials; const char* request; } cases[] = {
      {"[::1]", "alice:p%40ss@",
       "CONNECT [::1]:443 HTTP/1.1\r\nHost: [::1]:443\r\n"
       "Proxy-Authorization: Basic YWxpY2U6cEBzcw==\r\n\r\n"},
      {"::1", "", "CONNECT [::1]:443 HTTP/1.1\r\nHost: [::1]:443\r\n\r\n"},
      {"gw.example", "", "CONNECT gw.example:443 HTTP/1.1\r\nHost: gw.example:443\r\n\r\n"},
  };
  for (auto& c : cases) {
    ScriptedProxy proxy("HTTP/1.1 200 Connection established\r\nX-Note: ok\r\n\r\n", false);
    OwnedDescriptor tunnel;
    std::string detail;
    EXPECT_EQ(openTunnel(proxy.setting(c.credentials), c.target, 443, Deadline(), &tunnel, &detail),
              TunnelFailure::kNone) << detail;
    EXPECT_TRUE(tunnel.valid());
    tunnel.reset();
    EXPECT_EQ(proxy.finish(), c.request) << c.target;
  }
}

// The statuses tinyproxy gives are seen again through it by the engine's
// proxy tests; the rest, malformed answers, a head too long and a proxy
// that stays silent until the deadline only a scripted peer gives.
TEST(ProxyTunnel, EachKindOfRefusalHasItsOwnDetail) {
  struct {
    std::string answer;
    TunnelFailure failure;
    const char* detail;
    const char* credentials = "alice:secret@";
    bool closeAtOnce = true;
    long long deadlineMs = -1;
  } cases[] = {
      {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", TunnelFailure::kProxyCredentials,
       "refused the user name and password given (HTTP status 407)."},
      {"HTTP/1.0 401 Unauthorized\r\n\r\n", TunnelFailure::kProxyCredentials,
       "refused the user name and password given (HTTP status 401)."},
      {"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", TunnelFailure::kProxyCredentials,
       "asks for a user name and password (HTTP status 407).", ""},
      {"HTTP/1.0 500 Unable to connect\r\n\r\n", TunnelFailure::kGatewayUnreachable,
       "could not connect to the gateway (HTTP status 500)."},
      {"HTTP/1.0 403 Forbidden\r\n\r\n", TunnelFailure::kProxyForbidden,
       "does not allow a tunnel to the gateway (HTTP status 403)."},
      {"HTTP/1.1 504 Gateway Timeout\r\n\r\n", TunnelFailure::kGatewayTimeout,
       "timed out connecting to the gateway (HTTP status 504)."},
      {"HTTP/1.1 418 Teapot\r\n\r\n", TunnelFailure::kOtherStatus,
       "refused the tunnel to the gateway (HTTP status 418)."},
      {"HTTP/1.1 200 OK\r\n\r\n\x16\x03\x01", TunnelFailure::kMalformedAnswer,
       "sent data after opening the tunnel, before the gateway could answer."},
      {"SSH-2.0-OpenSSH\r\n\r\n", TunnelFailure::kMalformedAnswer,
       "gave an answer that is not HTTP to the tunnel request."},
      {"HTTP/1.1 2000 OK\r\n\r\n", TunnelFailure::kMalformedAnswer,
       "gave an answer that is not HTTP to the tunnel request."},
      {"", TunnelFailure::kMalformedAnswer,
       "closed the connection before answering the tunnel request."},
      {"HTTP/1.1 200 OK\r\n", TunnelFailure::kMalformedAnswer,
       "closed the connection before answering the tunnel request."},
      {"HTTP/1.1 200 OK\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n", TunnelFailure::kMalformedAnswer,
       "sent an answer head longer than 8192 bytes.", "", false},
      {"", TunnelFailure::kNoAnswer, "did not answer before the payment's deadline.", "", false, 300},
  };
  for (auto& c : cases) {
    ScriptedProxy proxy(c.answer, c.closeAtOnce);
    ProxySetting setting = proxy.setting(c.credentials);
    OwnedDescriptor tunnel;
    std::string detail;
    Deadline deadline = c.deadlineMs < 0 ? Deadline() : Deadline::after(c.deadlineMs);
    EXPECT_EQ(openTunnel(setting, "gw.example", 443, deadline, &tunnel, &detail), c.failure) << c.answer;
    EXPECT_FALSE(tunnel.valid());
    EXPECT_EQ(detail, "The proxy at " + setting.displayName() + " " + c.detail) << c.answer;
  }
}

TEST(ProxyTunnel, ARefusingProxyOrAnUnfitTargetFailsBeforeAnyRequest) {
  RawListener refusing("127.0.0.1", false);
  ProxySetting setting = proxyAt("http://u:secret@127.0.0.1:" + std::to_string(refusing.port()));
  OwnedDescriptor tunnel;
  std::string detail;
  EXPECT_EQ(openTunnel(setting, "gw", 443, Deadline(), &tunnel, &detail), TunnelFailure::kProxyUnreachable);
  EXPECT_EQ(detail, "The proxy at " + setting.displayName() + " could not be reached. Connection to " +
                        setting.displayName() + " was refused.");

  setting = proxyAt("http://no-such-proxy.invalid:3128");
  EXPECT_EQ(openTunnel(setting, "gw", 443, Deadline(), &tunnel, &detail), TunnelFailure::kProxyUnreachable);
  EXPECT_EQ(detail.rfind("The proxy at no-such-proxy.invalid:3128 could not be reached. The name "
                         "[no-such-proxy.invalid] could not be resolved: ", 0), 0u) << detail;

  // The target is checked before anything is sent: no descriptor is used.
  for (const char* target : {"gw example", "gw\r\nX: 1", "", "[::1"}) {
    EXPECT_EQ(requestTunnel(-1, setting, target, 443, Deadline(), &detail), TunnelFailure::kBadTarget);
    EXPECT_EQ(detail, "The server name or port cannot be sent to a proxy: they hold characters a host "
                      "name or port cannot have.");
  }
  EXPECT_EQ(requestTunnel(-1, setting, "gw", 0, Deadline(), &detail), TunnelFailure::kBadTarget);
}

}  // namespace
