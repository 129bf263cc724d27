// The updater over real HTTPS against a loopback server with a certificate authority made in the
// test and packages signed with a test key: an update found and installed (with and without a
// content length), an equal or older version not offered, a bad signature that leaves the program
// alone, and the strict client: http refused before any connection, a 3xx not followed, a server
// the test authority did not vouch for refused.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "tavum_updater/updater.hpp"
#include "test_signing_key.hpp"
#include "tests/support/loopback_https_server.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::updater {
namespace {
namespace updater_https_test {

namespace fs = std::filesystem;
using tavum::testing::LoopbackHttpsServer;
using tavum::testing::ScriptedReply;
using tavum::testing::TestAuthority;
using testing::Hashing;
using testing::TestSigningKey;

constexpr std::string_view kManifestPath = "/updater/latest.json";

// The arguments go into the JSON unescaped, so they must hold no quote or backslash. In the raw
// string the \n of the notes stays two characters, a JSON escape that the updater has to turn into
// a line feed.
std::string manifest_for(const std::string& version, const std::string& url, const std::string& signature) {
  return R"({"version":")" + version + R"(","notes":"改善\n修正","pub_date":"2027-01-05T09:00:00Z",)" +
         R"("platforms":{"linux-x86_64":{"url":")" + url + R"(","signature":")" + signature + R"("}}})";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test an installed program, the authority's certificate on disk and a signing key,
// with helpers that make matching settings and servers. A test changes one of these parts and sees
// how check() or download_and_install() reacts.
class UpdaterOverHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    authority_.write_pem(folder_ / "ca.pem");
    // The program is alone in its folder and ca.pem lies outside it, so a test can count the
    // entries there to see whether an update left another file behind.
    program_ = folder_ / "install" / "tavum";
    fs::create_directories(program_.parent_path());
    std::ofstream(program_, std::ios::binary) << "the old program";
    // Mode 0750. A newly created file gets no execute bits by default, so the install test notices
    // if the permissions were not carried over.
    fs::permissions(program_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }

  UpdaterSettings settings(const std::string& manifest_url) const {
    UpdaterSettings settings;
    settings.manifest_url = manifest_url;
    settings.public_key = key_.public_key_base64();
    settings.current_version = "1.0.0";
    settings.program = program_;
    settings.ca_file = (folder_ / "ca.pem").string();
    return settings;
  }

  // A site serving the manifest of `version` and, at "/tavum", `package` signed as `signature`
  // (the package's own signature when empty).
  std::unique_ptr<LoopbackHttpsServer> site(const std::string& version, const std::string& package,
                                            ScriptedReply package_reply = {}, std::string signature = {}) {
    // The port is known only once the server listens: the manifest names it, so it is served by a
    // second server on its own port, the package by the first.
    package_reply.body = package;
    // Replaces the package server of an earlier call, whose address then stops answering. The
    // manifest server belongs to the caller, who must keep it as long as the updater needs it.
    package_server_ = std::make_unique<LoopbackHttpsServer>(
        authority_.issue_for_loopback(), std::map<std::string, ScriptedReply>{{"/tavum", package_reply}});
    // Signs exactly the bytes that are served, so this default passes the updater's check; a test
    // of bad signatures passes its own.
    if (signature.empty()) signature = key_.sign(package, Hashing::Prehashed, "timestamp:1 file:tavum");
    const std::string manifest = manifest_for(version, package_server_->url("/tavum"), signature);
    return std::make_unique<LoopbackHttpsServer>(
        authority_.issue_for_loopback(),
        std::map<std::string, ScriptedReply>{{std::string{kManifestPath}, {.body = manifest}}});
  }

  const tavum::testing::TempFolder scratch_;
  // Initialized from scratch_, so it must be declared after it.
  const fs::path folder_ = scratch_.path();
  fs::path program_;
  TestAuthority authority_{"Tavum Updater Test CA"};
  TestSigningKey key_{{0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6, 0x07, 0x18}};
  // Declared last, so its thread is stopped before the other members are destroyed.
  std::unique_ptr<LoopbackHttpsServer> package_server_;
};

// Records the download callbacks for later checks. The callbacks from events() hold a pointer to
// this object, so it must stay in place until the download is over.
struct Observed {
  // One entry per call: an empty optional means the call came without a length, an empty vector
  // that no call came.
  std::vector<std::optional<std::uint64_t>> started;
  std::vector<std::size_t> chunks;
  int finished = 0;
  DownloadEvents events() {
    return {.on_started = [this](std::optional<std::uint64_t> length) { started.push_back(length); },
            .on_progress = [this](std::size_t chunk) { chunks.push_back(chunk); },
            .on_finished = [this] { ++finished; }};
  }
  // The std::size_t start value sets the type of the sum; a plain 0 would add up in int.
  std::size_t received() const { return std::accumulate(chunks.begin(), chunks.end(), std::size_t{0}); }
};

TEST_F(UpdaterOverHttps, FindsANewerReleaseAndInstallsItWithOrWithoutAContentLength) {
  // 200,015 bytes, far more than one piece, and with an ending of its own, so that a lost tail
  // shows in the comparison.
  const std::string package = std::string(200'000, 'x') + "the new program";
  for (bool without_length : {false, true}) {
    SCOPED_TRACE(without_length ? "without a content length" : "with a content length");
    // The first round has installed the new program, so the old bytes are put back. Truncating an
    // existing file keeps its permissions.
    std::ofstream(program_, std::ios::binary | std::ios::trunc) << "the old program";
    auto server = site("1.1.0", package, {.without_length = without_length, .piece_size = 16'384});
    const Updater updater(settings(server->url(std::string{kManifestPath})));
    auto found = updater.check();
    // Two layers: the outer result says whether the check worked, the inner optional whether it
    // found an update.
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->version, "1.1.0");
    EXPECT_EQ((*found)->current_version, "1.0.0");
    EXPECT_EQ((*found)->notes, "改善\n修正");

    Observed observed;
    auto installed = updater.download_and_install(**found, observed.events());
    ASSERT_TRUE(installed) << installed.error();
    ASSERT_EQ(observed.started.size(), 1u);
    EXPECT_EQ(observed.started[0],
              without_length ? std::nullopt : std::optional<std::uint64_t>(package.size()));
    // Only more than one is asked for, because the client's reads need not match the server's 13
    // writes.
    EXPECT_GT(observed.chunks.size(), 1u);
    EXPECT_EQ(observed.received(), package.size());
    EXPECT_EQ(observed.finished, 1);
    EXPECT_EQ(read_file(program_), package);
    EXPECT_EQ(fs::status(program_).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // Only the program itself is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), {}), 1);
  }
}

TEST_F(UpdaterOverHttps, OffersNoEqualOrOlderVersion) {
  // Besides the equal and the plainly older version: a leading "v" makes no difference, a
  // pre-release ranks below its release, and build metadata after "+" does not make a version
  // newer.
  for (const std::string version : {"1.0.0", "v1.0.0", "0.9.9", "1.0.0-rc.1", "1.0.0+rebuild"}) {
    auto server = site(version, "package");
    const Updater updater(settings(server->url(std::string{kManifestPath})));
    auto found = updater.check();
    // Having nothing to offer is a successful check with an empty optional, not an error.
    ASSERT_TRUE(found) << version << ": " << found.error();
    EXPECT_FALSE(found->has_value()) << version;
  }
}

TEST_F(UpdaterOverHttps, ABadSignatureLeavesTheProgramUnchanged) {
  const std::string package = "the new program";
  // Two ways to be wrong: another key signs the right package, and the right key signs other
  // bytes. Each must be refused on its own.
  const TestSigningKey other({1, 2, 3, 4, 5, 6, 7, 8});
  const std::string other_signature = other.sign(package, Hashing::Prehashed, "c");
  const std::string own_for_other_bytes =
      key_.sign(std::string_view{"another program"}, Hashing::Prehashed, "c");
  for (const std::string& signature : {other_signature, own_for_other_bytes}) {
    auto server = site("1.1.0", package, {}, signature);
    const Updater updater(settings(server->url(std::string{kManifestPath})));
    auto found = updater.check();
    // The check still offers the update, since the signature is tested against the package only
    // during installation.
    ASSERT_TRUE(found && found->has_value());
    Observed observed;
    auto installed = updater.download_and_install(**found, observed.events());
    ASSERT_FALSE(installed);
    // The finished callback must not come for a package that was refused, even if its bytes had
    // all arrived.
    EXPECT_EQ(observed.finished, 0);
    EXPECT_EQ(read_file(program_), "the old program");
    EXPECT_EQ(std::distance(fs::directory_iterator(program_.parent_path()), {}), 1);
  }
}

TEST_F(UpdaterOverHttps, RefusesHttpWithoutAConnection) {
  // A real listener on the port, so that an attempt to connect would be counted.
  LoopbackHttpsServer server(authority_.issue_for_loopback(), ScriptedReply{.body = "{}"});
  std::string url = server.url(std::string{kManifestPath});
  // Replaces the five letters of "https" and leaves the address and port as they are.
  url.replace(0, 5, "http");
  // As a program would be: the system's trust, no authority of the test's.
  UpdaterSettings plain = settings(url);
  plain.ca_file.reset();
  const Updater updater(plain);
  auto found = updater.check();
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find("not an https address"), std::string::npos) << found.error();

  // A found update's package address is held to the same rule.
  Observed observed;
  // The update is filled in by hand, because the check above gave none.
  auto installed = updater.download_and_install({.version = "1.1.0",
                                                 .current_version = "1.0.0",
                                                 .package_url = server.url("/tavum").replace(0, 5, "http"),
                                                 .signature = "c2ln"},
                                                observed.events());
  ASSERT_FALSE(installed);
  // Covers both attempts. Connections are counted before the TLS handshake, so 0 means that not
  // even a TCP connection was accepted.
  EXPECT_EQ(server.connections(), 0);
  EXPECT_TRUE(observed.started.empty());
}

TEST_F(UpdaterOverHttps, DoesNotFollowARedirect) {
  auto server_with_manifest = site("1.1.0", "package");
  // The redirect leads to a running server with a valid manifest and a trusted certificate, so
  // following it would succeed and the test would notice.
  const std::string moved = server_with_manifest->url(std::string{kManifestPath});
  LoopbackHttpsServer redirecting(authority_.issue_for_loopback(),
                                  ScriptedReply{.status = 302, .headers = {"Location: " + moved}});
  const Updater updater(settings(redirecting.url(std::string{kManifestPath})));
  auto found = updater.check();
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find("the server answered 302; redirects are not followed"), std::string::npos)
      << found.error();
  // One request here and none at the target: the client neither tried again nor went on to the new
  // address.
  EXPECT_EQ(redirecting.received().size(), 1u);
  EXPECT_TRUE(server_with_manifest->received().empty());
}

TEST_F(UpdaterOverHttps, RefusesAServerTheTrustedAuthorityDidNotVouchFor) {
  // Its server certificate has the same address, validity and extensions as the trusted kind, so
  // only the signer can be the reason for the refusal.
  const TestAuthority stranger("Stranger CA");
  LoopbackHttpsServer server(stranger.issue_for_loopback(), ScriptedReply{.body = "{}"});
  const Updater updater(settings(server.url(std::string{kManifestPath})));
  auto found = updater.check();
  ASSERT_FALSE(found);
  // The client breaks off in the handshake, so no request is read, although a connection may have
  // been accepted.
  EXPECT_TRUE(server.received().empty());
}

TEST_F(UpdaterOverHttps, TrustsAnAuthorityOfItsOwnOnlyForTheLoopback) {
  // settings() names the test's ca.pem, which is what the refusal is about. The top-level domain
  // "invalid" is reserved and never resolves, and the exact error text shows that the rule refused
  // the address, not a failed lookup.
  auto elsewhere = settings("https://updates.example.invalid/updater/latest.json");
  auto found = Updater(elsewhere).check();
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), "a certificate authority of its own is only trusted for a loopback endpoint");
}

TEST_F(UpdaterOverHttps, AManifestWithoutTheServersOkIsAFailedCheck) {
  // The body is valid JSON, so the error has to come from the status, as the expected text
  // confirms.
  LoopbackHttpsServer server(authority_.issue_for_loopback(), ScriptedReply{.status = 500, .body = "{}"});
  auto found = Updater(settings(server.url(std::string{kManifestPath}))).check();
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find("the server answered 500"), std::string::npos) << found.error();
}

}  // namespace updater_https_test
}  // namespace
}  // namespace tavum::updater
