// A small run of the kill campaign (scripts/kill_campaign.py): the real
// program killed at random moments of each way it saves, started again and
// checked. The full campaign runs ten thousand kills; this one only makes sure
// that the campaign and the program still work together.
#include <cstdlib>
#include <string>

#include "support/ProgramHarness.h"

namespace {

using namespace programtest;

TEST(KillCampaign, AFewKillsOfEveryKindOfSaveLeaveNothingDamaged) {
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the campaign needs Python 3 with Pillow (python3-pil)";
    const fs::path dir = TempDir("kill-campaign");
    const std::string command = "/usr/bin/python3 '" + std::string(AVATAR_SOURCE_DIR) +
                                "/scripts/kill_campaign.py' --kills 10 --lanes 2 --binary '" + AVATAR_BINARY +
                                "' --out '" + (dir / "campaign").string() + "'";
    const ProgramRun run = RunShell(command);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("damaged states found: 0"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

}  // namespace
