#include <gtest/gtest.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <openssl/ssl.h>

#include "BSSLContext.h"
#include "SessionStoreGuard.h"
#include "TestCertificates.h"
#include "testText.h"

namespace {

const TestCertificates& certs() { return TestCertificates::shared(); }

const char kBadCert[] = "ZV_SSL_CTX_BAD_CERT_OR_KEY: The certificate, key or password is corrupt.";

class SSLContextTest : public ::testing::Test {
 protected:
  SessionStoreGuard m_store{certs()};
};

std::string loadError(const std::string& path, const std::string& password) {
  BSSLContext ctx(path.c_str(), password.c_str(), "");
  EXPECT_EQ(ctx.getSSLObject(), nullptr) << path;
  std::string first = ctx.getError();
  // A failed load leaves the context ready to try again, with the same result.
  EXPECT_EQ(ctx.getSSLObject(), nullptr) << path;
  EXPECT_EQ(first, ctx.getError()) << path;
  return first;
}

}  // namespace

// A file loads as PKCS#12 or PEM whatever its name says, or fails with the
// reason's code; an empty expected error means it loads. Among the files
// are those of older tools: PKCS#12 without a MAC or without a password,
// and PEM with the key before the certificate.
TEST_F(SSLContextTest, LoadsPemAndPkcs12WhateverTheExtensionOrReportsWhyNot) {
  const std::string wrong = certs().wrongPassword();
  const std::string pw = certs().password();
  const std::string dir = certs().dir();
  const std::string legacy = "openssl pkcs12 -export -legacy -in " + certs().clientPlainPem() + " -passout pass:";
  ASSERT_EQ(std::system((legacy + pw + " -nomac -out " + dir + "/no-mac.p12").c_str()), 0);
  ASSERT_EQ(std::system((legacy + " -out " + dir + "/no-password.p12").c_str()), 0);
  // Keys encrypted the way OpenSSL 1.x tools did: PKCS#8 with RC2-40 and
  // the traditional PEM form with DES, both readable only with the legacy
  // provider; the certificate follows the key.
  const std::string plain = certs().clientPlainPem();
  const std::string withLegacy = " -passout pass:" + pw + " -provider legacy -provider default";
  const std::string certAfter = "; openssl x509 -in " + plain + ") > " + dir;
  ASSERT_EQ(std::system(("(openssl pkcs8 -topk8 -v1 PBE-SHA1-RC2-40 -in " + plain + withLegacy + certAfter +
                         "/rc2-key.pem").c_str()), 0);
  ASSERT_EQ(std::system(("(openssl pkey -traditional -des -in " + plain + withLegacy + certAfter + "/des-key.pem")
                            .c_str()), 0);
  const std::string pem = readFile(certs().clientPem());
  size_t keyAt = pem.find("-----BEGIN ENCRYPTED PRIVATE KEY-----");
  ASSERT_NE(keyAt, std::string::npos);
  std::ofstream(dir + "/key-first.pem") << pem.substr(keyAt) << pem.substr(0, keyAt);
  struct {
    std::string path, password, error;
  } cases[] = {
      {certs().clientPem(), pw, ""},
      {certs().clientPlainPem(), "", ""},
      {certs().clientPlainPem(), wrong, ""},  // an unencrypted key needs no password
      {certs().clientP12(), pw, ""},
      {certs().clientPemAsP12(), pw, ""},  // read as PKCS#12 first, then as PEM
      {certs().clientPem(), wrong, kBadCert},
      {certs().clientP12(), wrong, kBadCert},
      {certs().clientPemAsP12(), wrong, kBadCert},
      {dir + "/no-mac.p12", pw, ""},
      {dir + "/no-mac.p12", wrong, kBadCert},
      {dir + "/no-password.p12", "", ""},
      {dir + "/key-first.pem", pw, ""},
      {dir + "/rc2-key.pem", pw, ""},
      {dir + "/rc2-key.pem", wrong, kBadCert},
      {dir + "/des-key.pem", pw, ""},
      {dir + "/des-key.pem", wrong, kBadCert},
      {certs().dir() + "/missing.pem", pw, kBadCert},
      {certs().caCert(), pw, kBadCert},  // a certificate without its key
      {certs().clientNotYetValid(), pw,
       "ZV_SSL_CTX_NOT_BEFORE_DATE_FAIL: This certificate can not be used yet - check valid from date."},
      {certs().clientExpired(), pw,
       "ZV_SSL_CTX_NOT_AFTER_DATE_FAIL: This certificate has expired - check valid to date."},
  };
  for (auto& c : cases) {
    if (!c.error.empty()) {
      EXPECT_EQ(loadError(c.path, c.password), c.error) << c.path;
      continue;
    }
    BSSLContext ctx(c.path.c_str(), c.password.c_str(), "");
    SSL* ssl = ctx.getSSLObject();
    ASSERT_NE(ssl, nullptr) << c.path;
    EXPECT_NE(SSL_get_certificate(ssl), nullptr) << c.path;
    EXPECT_EQ(ctx.getSSLObject(), ssl) << "the connection object is built once";
    EXPECT_STREQ(ctx.getError(), "No error message for error number") << c.path;
  }
}

TEST_F(SSLContextTest, PasswordCallbackCopiesAtMostTheBufferSize) {
  BSSLContext ctx(certs().clientPem().c_str(), "0123456789", "");
  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(BSSLContext::PasswordCallback(buffer, 4, 0, &ctx), 4);
  EXPECT_EQ(std::string(buffer, 5), "0123x");
  EXPECT_EQ(BSSLContext::PasswordCallback(buffer, sizeof buffer, 0, nullptr), 0);
  EXPECT_STREQ(buffer, "");
  BSSLContext noPassword(certs().clientPem().c_str(), "", "");
  memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(BSSLContext::PasswordCallback(buffer, sizeof buffer, 0, &noPassword), 0);
  EXPECT_STREQ(buffer, "");
}

// Contexts of one file and password share one parsed certificate and key;
// a file changed on disk is parsed again.
TEST_F(SSLContextTest, ParsesACertificateFileOncePerProcessUntilItChanges) {
  const std::string path = certs().dir() + "/shared.p12";
  std::filesystem::copy_file(certs().clientP12(), path, std::filesystem::copy_options::overwrite_existing);
  auto leaf = [](BSSLContext& ctx) { return SSL_CTX_get0_certificate(SSL_get_SSL_CTX(ctx.getSSLObject())); };
  BSSLContext first(path.c_str(), certs().password().c_str(), "");
  BSSLContext second(path.c_str(), certs().password().c_str(), "");
  ASSERT_NE(first.getSSLObject(), nullptr);
  ASSERT_NE(second.getSSLObject(), nullptr);
  EXPECT_EQ(leaf(first), leaf(second)) << "one parse, shared";

  std::filesystem::copy_file(certs().clientPem(), path, std::filesystem::copy_options::overwrite_existing);
  BSSLContext afterChange(path.c_str(), certs().password().c_str(), "");
  ASSERT_NE(afterChange.getSSLObject(), nullptr);
  EXPECT_NE(leaf(afterChange), leaf(first)) << "the changed file is read again";
  // The guard removes the segments of the files it finds, so this file's
  // goes with it here (its key is the file's inode, gone with the file).
  int segment = SessionStoreGuard::segmentOf(path);
  if (segment != -1) shmctl(segment, IPC_RMID, nullptr);
  std::filesystem::remove(path);
}
