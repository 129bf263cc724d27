/*
 * Builds, with OpenSSL, a self-signed P-256 authority and server certificates signed with its key.
 * Both kinds take the same path: common fields, issuer, extensions and, last, the signature, which
 * covers all that was set before it. Keys stay in memory; only the authority's certificate is
 * written out, as PEM, for a client to trust. A failed step throws through check().
 */
#include "tests/support/test_certificates.hpp"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace tavum::testing {
namespace {

void check(bool done, const char* what) {
  if (!done) throw std::runtime_error(std::string("making the test certificates failed: ") + what);
}

Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "EVP_EC_gen");
  return key;
}

void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The context gives the extension code both certificates: "hash" reads the subject's public key
  // and "keyid" reads the issuer's identifier.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "X509V3_EXT_conf_nid");
  check(X509_add_ext(certificate, extension, -1) == 1, "X509_add_ext");
  // X509_add_ext() stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(extension);
}

Certificate new_certificate(EVP_PKEY* key, const std::string& common_name, long serial) {
  Certificate certificate(X509_new());
  check(certificate != nullptr, "X509_new");
  X509* c = certificate.get();
  check(X509_set_version(c, X509_VERSION_3) == 1, "X509_set_version");
  check(ASN1_INTEGER_set(X509_get_serialNumber(c), serial) == 1, "serial");
  // Valid from an hour ago to a day ahead, so a clock slightly behind still accepts it.
  check(X509_gmtime_adj(X509_getm_notBefore(c), -3600) != nullptr, "notBefore");
  check(X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600) != nullptr, "notAfter");
  check(X509_set_pubkey(c, key) == 1, "X509_set_pubkey");
  X509_NAME* name = X509_get_subject_name(c);
  check(
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0) == 1,
      "CN");
  return certificate;
}

}  // namespace

TestAuthority::TestAuthority(const std::string& common_name) : key_(new_key()) {
  certificate_ = new_certificate(key_.get(), common_name, 1);
  X509* c = certificate_.get();
  // Issuer and subject are the same name, as a root certificate needs.
  check(X509_set_issuer_name(c, X509_get_subject_name(c)) == 1, "issuer");
  add_extension(c, c, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Needs the public key already set. issue_for_loopback() later copies this identifier into the
  // server certificates.
  add_extension(c, c, NID_subject_key_identifier, "hash");
  check(X509_sign(c, key_.get(), EVP_sha256()) > 0, "X509_sign");
}

ServerIdentity TestAuthority::issue_for_loopback() const {
  ServerIdentity identity{new_key(), nullptr};
  identity.certificate = new_certificate(identity.key.get(), "127.0.0.1", 2);
  X509* c = identity.certificate.get();
  check(X509_set_issuer_name(c, X509_get_subject_name(certificate_.get())) == 1, "issuer");
  add_extension(c, certificate_.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(c, certificate_.get(), NID_key_usage, "critical,digitalSignature");
  add_extension(c, certificate_.get(), NID_ext_key_usage, "serverAuth");
  // Clients match an address in a URL against the IP entry here; a DNS entry would not cover
  // 127.0.0.1.
  add_extension(c, certificate_.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  // "always" makes this fail if the authority's certificate has no subject key identifier.
  add_extension(c, certificate_.get(), NID_authority_key_identifier, "keyid:always");
  check(X509_sign(c, key_.get(), EVP_sha256()) > 0, "X509_sign");
  return identity;
}

void TestAuthority::write_pem(const std::filesystem::path& path) const {
  std::FILE* file = std::fopen(path.c_str(), "w");
  check(file != nullptr, "fopen");
  const bool written = PEM_write_X509(file, certificate_.get()) == 1;
  // fclose() stands first so that the file is closed even after a failed write, and so that an
  // error while flushing counts too.
  check(std::fclose(file) == 0 && written, "PEM_write_X509");
}

}  // namespace tavum::testing
