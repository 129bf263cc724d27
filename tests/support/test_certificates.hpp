// Certificates made afresh in each test: a certificate authority of the test's own and, signed by
// it, a server certificate for 127.0.0.1. Nothing is read from or trusted by the system.
//
//   TestAuthority authority("Tavum Test CA");
//   ServerIdentity identity = authority.issue_for_loopback();
//   authority.write_pem(folder / "ca.pem");   // for the client's trust
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tavum::testing {

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Certificate = std::unique_ptr<X509, CertificateDeleter>;

struct ServerIdentity {
  Key key;
  Certificate certificate;
};

class TestAuthority {
 public:
  explicit TestAuthority(const std::string& common_name);
  // A certificate for the address 127.0.0.1 and the name localhost.
  ServerIdentity issue_for_loopback() const;
  void write_pem(const std::filesystem::path& path) const;

 private:
  Key key_;
  Certificate certificate_;
};

}  // namespace tavum::testing
