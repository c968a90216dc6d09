// A signed setup installs a signed program: the install copies the running image, so the installed
// Tessarine.exe is the signed file byte for byte, its signature included. The signed program is
// the one that the signing test (tests/release/signing_test.sh) makes with a throw-away
// certificate. This test changes HKCU, so it has a Wine prefix of its own.

#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/installed_state.h"

namespace tessarine::test {
namespace {

class SignedInstall : public InstallSequence {
protected:
    SignedInstall() : InstallSequence("signed-install") {}
};

TEST_F(SignedInstall, TheInstalledProgramKeepsTheSignatureByteForByte) {
    const fs::path signed_program = build_dir() / "signing" / "Tessarine.exe";
    const std::optional<std::string> signed_bytes = read_file(signed_program);
    ASSERT_TRUE(signed_bytes) << "made by the signing test";
    const std::optional<std::string> unsigned_bytes = read_file(tessarine_exe());
    ASSERT_TRUE(unsigned_bytes);
    ASSERT_GT(signed_bytes->size(), unsigned_bytes->size()) << "the signature is appended";
    const fs::path setup = sandbox_.root / "downloads" / "TessarineSetup.exe";
    fs::create_directories(setup.parent_path());
    fs::copy_file(signed_program, setup);

    ASSERT_EQ(run(setup, {L"--silent"}), 0u);
    const fs::path installed = default_dir() / "Tessarine.exe";
    EXPECT_EQ(read_file(installed), signed_bytes);
    // A repair by the installed copy finds its own file right and leaves it.
    EXPECT_EQ(run(installed, {L"--repair"}), 0u);
    EXPECT_EQ(read_file(installed), signed_bytes);
}

}  // namespace
}  // namespace tessarine::test
