/*
 * Checks that a lock file lets only one holder at a time claim a set of output files, and that a
 * run which finds them claimed leaves them as they are. The first test works on RunLock alone:
 * take returns an empty string on success and a refusal text otherwise. The second holds the lock
 * itself and sends run_chain against it, so the refusal is seen through the outcome, the monitor's
 * messages and the files on disk.
 */
#include "run/run_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "results/file_outputs.h"
#include "run/run_chain.h"
#include "small_run.h"
#include "support/files.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;

TEST(RunLock, OneHolderAtATimeNamedByItsProcess) {
    const fs::path dir = testing::fresh_test_folder("run_lock_");
    const std::string path = (dir / "r.lock").string();
    std::string warning;
    {
        RunLock first;
        ASSERT_EQ(first.take(path, warning), "");
        // Another open of the file conflicts even within this process.
        RunLock second;
        const std::string held = second.take(path, warning);
        // Both locks belong to this process, so the holder named in the refusal is the test's own
        // process id.
        EXPECT_NE(held.find("process " + std::to_string(::getpid())), std::string::npos) << held;
        EXPECT_NE(held.find(path), std::string::npos) << held;
    }
    EXPECT_FALSE(fs::exists(path)) << "the holder removes the file as it lets go";

    // A file left by a killed run holds no lock: the next run takes it over.
    std::ofstream(path) << "999999 elsewhere\n";
    RunLock next;
    EXPECT_EQ(next.take(path, warning), "");
    EXPECT_EQ(warning, "");
    fs::remove_all(dir);
}

TEST(RunLock, ARunOnLockedFilesEndsAtOnceAndTouchesNothing) {
    const fs::path dir = testing::fresh_test_folder("run_lock_");
    RunSettings settings = testing::small_run_in(dir);
    settings.outdir = dir.string() + "/";
    settings.out_file = "r";
    settings.seed = 5;
    derive_settings(settings);
    // These contents serve as markers: a run that opened either file for writing before it tried
    // the lock would change them.
    std::ofstream(dir / "r.fst") << "earlier rows\n";
    std::ofstream(dir / "r.ckpt") << "an earlier run's checkpoint\n";
    RunLock holder;
    std::string warning;
    ASSERT_EQ(holder.take((dir / "r.lock").string(), warning), "");

    SilentMonitor monitor;
    FileOutputs outputs(settings.outdir, settings.out_file);
    ModelState state;
    EXPECT_EQ(run_chain(state, settings, monitor, outputs).outcome, RunOutcome::busy);
    // This must be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(monitor.messages.empty());
    EXPECT_NE(monitor.messages.back().find("Another run is writing the files"), std::string::npos);
    EXPECT_EQ(testing::read_file(dir / "r.fst"), "earlier rows\n");
    EXPECT_EQ(testing::read_file(dir / "r.ckpt"), "an earlier run's checkpoint\n");
    EXPECT_FALSE(fs::exists(dir / "r_Verif.txt"));
    holder.release();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tarvek
