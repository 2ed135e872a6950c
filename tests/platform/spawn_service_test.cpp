/*
 * Checks the spawn service that Spawner returns. With no service installed and the script variable
 * unset, the real service runs programs and reports how each one ended as a ProgramEnd kind and
 * status. With kSpawnScriptVariable naming a file at install time, calls are answered from that
 * file's lines in turn, and each call is logged to stdout. The service is process-wide, so each
 * test installs what it needs, and the scripted test reinstalls the real one when it finishes.
 */
#include "platform/spawn_service.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace platform {
namespace {

using Kind = ProgramEnd::Kind;
// Timeout for runs that should end quickly; the scripted log shows it as 300000 ms.
constexpr std::chrono::minutes kGenerous(5);

// The real service tells the four ways a program can end apart.
TEST(SpawnService, RealServiceReportsHowTheProgramEnded) {
  struct Case {
    std::vector<std::string> argv;
    std::chrono::milliseconds timeout;
    Kind kind;
    int status;
  };
  // status holds the exit status only for kExited; every other kind reports -1. kill -9 $$ makes
  // the shell kill itself, which gives kSignalled.
  const Case cases[] = {
      {{"sh", "-c", "exit 0"}, kGenerous, Kind::kExited, 0},
      {{"sh", "-c", "exit 3"}, kGenerous, Kind::kExited, 3},
      {{"no-such-program-here"}, kGenerous, Kind::kNotStarted, -1},
      {{}, kGenerous, Kind::kNotStarted, -1},
      {{"sh", "-c", "kill -9 $$"}, kGenerous, Kind::kSignalled, -1},
      {{"sleep", "600"}, std::chrono::milliseconds(100), Kind::kTimedOut, -1},
  };
  // Clearing both the installed service and the variable leaves Spawner with the real service.
  InstallSpawnService(nullptr);
  ::unsetenv(kSpawnScriptVariable);
  for (const Case& c : cases) {
    const ProgramEnd end = Spawner().Run(c.argv, "", c.timeout);
    EXPECT_EQ(end.kind, c.kind) << (c.argv.empty() ? "(no argv)" : c.argv.back());
    EXPECT_EQ(end.status, c.status) << (c.argv.empty() ? "(no argv)" : c.argv.back());
  }
}

TEST(SpawnService, RealServiceRunsInTheFolderAndRefusesOneThatIsMissing) {
  test_support::TempFolder folder;
  InstallSpawnService(nullptr);
  ::unsetenv(kSpawnScriptVariable);
  EXPECT_EQ(Spawner().Run({"sh", "-c", "pwd > here.txt"}, folder.Path().string(), kGenerous).status, 0);
  const std::string here = test_support::ReadFile(folder.Path() / "here.txt");
  // The newline pwd writes is dropped, and the comparison is made against the folder's canonical
  // path.
  EXPECT_EQ(std::filesystem::path(here.substr(0, here.size() - 1)),
            std::filesystem::canonical(folder.Path()));
  EXPECT_EQ(Spawner().Run({"true"}, folder.Path("missing"), kGenerous).kind, Kind::kNotStarted);
}

// Script answers come in order, each call logs one line, and a call past the
// script's end cannot start.
TEST(SpawnService, ScriptedServiceAnswersInOrderAndLogsEachCall) {
  test_support::TempFolder folder;
  // The second line ends in CR LF and must still read as exit 2. Each line answers one call in
  // turn, and run passes the fifth call to the real service.
  const std::string script = folder.Write("spawn.txt", "exit 0\nexit 2\r\nsignalled\ntimed-out\nrun\n");
  ::setenv(kSpawnScriptVariable, script.c_str(), 1);
  // The variable is read when the service is installed, so unsetting it right afterwards leaves
  // the scripted service in place.
  InstallSpawnService();
  ::unsetenv(kSpawnScriptVariable);
  testing::internal::CaptureStdout();
  const std::vector<std::string> converter = {"python3", "main.py"};
  EXPECT_EQ(Spawner().Run(converter, "/work", std::chrono::seconds(2)).status, 0);
  EXPECT_EQ(Spawner().Run(converter, "/work", std::chrono::seconds(2)).status, 2);
  EXPECT_EQ(Spawner().Run(converter, "/work", std::chrono::seconds(2)).kind, Kind::kSignalled);
  EXPECT_EQ(Spawner().Run(converter, "/work", std::chrono::seconds(2)).kind, Kind::kTimedOut);
  // A call passed to the real service is still logged, with an empty folder and the five-minute
  // timeout shown in milliseconds.
  const ProgramEnd real = Spawner().Run({"sh", "-c", "exit 5"}, "", kGenerous);
  EXPECT_EQ(real.kind, Kind::kExited);
  EXPECT_EQ(real.status, 5);
  // The script has no sixth line, so this call reports not started.
  EXPECT_EQ(Spawner().Run(converter, "/work", std::chrono::seconds(2)).kind, Kind::kNotStarted);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[spawn] python3 main.py | /work | 2000 ms | exit 0\n"
            "[spawn] python3 main.py | /work | 2000 ms | exit 2\n"
            "[spawn] python3 main.py | /work | 2000 ms | signalled\n"
            "[spawn] python3 main.py | /work | 2000 ms | timed-out\n"
            "[spawn] sh -c exit 5 |  | 300000 ms | exit 5\n"
            "[spawn] python3 main.py | /work | 2000 ms | not-started\n");
  // Restores the real service for any test that runs later in the same process.
  InstallSpawnService(nullptr);
}

}  // namespace
}  // namespace platform
