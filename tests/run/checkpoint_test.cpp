/*
 * Runs a small chain to its end, then stops it part-way or copies its checkpoint, goes on from
 * there and demands the same files byte for byte. PointMonitor decides where: the chain asks it
 * whether to stop and what time it is, and the answers depend on counted checks, not on real time.
 * The Checkpoints fixture holds the folder and the settings; run starts a chain from them, while
 * resume rebuilds its settings from the checkpoint itself. Further tests spoil a checkpoint, its
 * input or its results files and expect a refusal that leaves the output folder as it was.
 */
#include "run/checkpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "results/file_outputs.h"
#include "run/file_hash.h"
#include "run/run_chain.h"
#include "run/run_input.h"
#include "run/run_record.h"
#include "small_run.h"
#include "support/files.h"
#include "support/memory_outputs.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// Where a run is stopped: at the `after`-th stop check (from 0) made while
// the phase text is `phase`.
struct StopPoint {
    std::string phase;
    int after = 0;
};

// Writes every results file, and stops at a given point, or on its clock
// saves a copy of the checkpoint as a kill would leave it.
class PointMonitor : public SilentMonitor {
  public:
    explicit PointMonitor(std::optional<StopPoint> at) : at_(std::move(at)) {
        rates = freq = pilots = true;
    }
    // checks_ moves on only while the wanted phase is showing, because the && chain ends early
    // otherwise. With after = 3 the first three checks of the phase pass and the fourth stops the
    // run. Once set, stop stays set, and all_checks counts just the checks that let the run go on.
    bool stop_requested() override {
        if (!stop && at_ && phase_ == at_->phase && checks_++ == at_->after) stop = true;
        if (!stop) ++all_checks;
        return stop;
    }
    // The count starts again only when the text changes, so showing the same text twice does not
    // reset it. Check 20 of "Pilot runs..." can therefore lie in the second pilot run.
    void set_phase_text(const std::string& text) override {
        if (text != phase_) checks_ = 0;
        phase_ = text;
        phases.push_back(text);
    }
    void set_gauge(int percent) override { gauges.push_back(percent); }
    // A minute passes at the given check, so that exactly one checkpoint is
    // due then (with a run taking one every minute).
    int64_t clock_ms() override { return all_checks >= minute_at ? 60000 : 0; }

    // The default is far beyond the checks of a small run, so the clock stays at 0 and no
    // checkpoint falls due by time.
    int minute_at = 1 << 30;
    int all_checks = 0;
    std::vector<std::string> phases;  // every phase text shown, in order
    std::vector<int> gauges;          // every percentage shown, in order

  private:
    std::optional<StopPoint> at_;
    std::string phase_;
    int checks_ = 0;
};

using Files = std::map<std::string, std::string>;

// Equal sizes together with every expected name being present mean that the two sets of names are
// the same. The contents are compared inside EXPECT_TRUE so that a failure prints the file's name
// and not two whole files.
void expect_same_files(const Files& expected, const Files& got) {
    ASSERT_EQ(expected.size(), got.size());
    for (const auto& [name, text] : expected) {
        ASSERT_TRUE(got.count(name)) << name;
        EXPECT_TRUE(got.at(name) == text) << name << " differs";
    }
}

class Checkpoints : public ::testing::Test {
  protected:
    // The output folder lies inside dir and apart from the input files, so it can be emptied
    // between cases without losing them. outdir ends in a slash because file names are joined to
    // it with nothing between. derive_settings comes after the fields are filled in.
    void SetUp() override {
        dir = testing::fresh_test_folder("checkpoint_");
        settings = testing::small_run_in(dir);
        settings.outdir = (dir / "out").string() + "/";
        settings.out_file = "run";
        settings.seed = 321;
        settings.checkpoint_minutes = 1;
        derive_settings(settings);
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string ckpt() const { return checkpoint_path(settings); }

    // The chain works on a copy of the settings with a fresh state and fresh outputs, so one run
    // cannot pass anything to the next except through files.
    RunResult run(PointMonitor& monitor) {
        RunSettings s = settings;
        ModelState state;
        FileOutputs outputs(s.outdir, s.out_file);
        return run_chain(state, s, monitor, outputs);
    }
    // Nothing is taken from the fixture's settings: they come from the checkpoint, and just the
    // thread count and the checkpoint interval are set over them. The checks are EXPECT and not
    // ASSERT because ASSERT cannot be used in a function that returns a value.
    RunResult resume(const std::string& path, PointMonitor& monitor, int32_t threads,
                     double minutes = 1) {
        Checkpoint c;
        std::string problem;
        EXPECT_TRUE(read_checkpoint(path, c, problem)) << problem;
        RunSettings s;
        EXPECT_TRUE(resume_settings(c, path, s, problem)) << problem;
        s.threads = threads;
        s.checkpoint_minutes = minutes;
        ModelState state;
        FileOutputs outputs(s.outdir, s.out_file);
        return resume_chain(state, c, path, s, monitor, outputs);
    }
    // Every file of the output folder, by name.
    Files files() const {
        Files f;
        for (const auto& entry : fs::directory_iterator(dir / "out"))
            f[entry.path().filename().string()] = read_file(entry.path());
        return f;
    }
    // Empties the output folder for the next case.
    void clear_outputs() const {
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
    }
    // Resuming from `path` is refused with a message holding `said`, and no
    // file of the output folder is touched.
    void expect_refused(const std::string& path, const std::string& said) {
        // resume expects the checkpoint to load and its settings to be accepted, so the refusal
        // tested here is the one resume_chain makes. A spoilt checkpoint that fails earlier has to
        // be tested without this helper.
        const Files before = files();
        PointMonitor monitor(std::nullopt);
        EXPECT_EQ(resume(path, monitor, 1).outcome, RunOutcome::bad_input);
        ASSERT_FALSE(monitor.messages.empty());
        EXPECT_NE(monitor.messages.back().find(said), std::string::npos) << monitor.messages.back();
        expect_same_files(before, files());
    }
    // Gives the reference files and leaves the output folder empty, so the run compared with them
    // starts from nothing.
    Files uninterrupted() {
        PointMonitor monitor(std::nullopt);
        EXPECT_EQ(run(monitor).outcome, RunOutcome::completed);
        Files f = files();
        clear_outputs();
        return f;
    }

    fs::path dir;
    RunSettings settings;
};

TEST_F(Checkpoints, StoppedAndResumedRunsWriteTheFilesOfAnUninterruptedOne) {
    struct Case {
        const char* name;
        std::vector<StopPoint> stops;
        Precision precision = Precision::extended;
        double resume_minutes = 1;  // the last resume's checkpoint setting
    };
    const Case cases[] = {
        {"within a pilot run", {{"Pilot runs...", 7}}},
        {"at the start of the second pilot run", {{"Pilot runs...", 20}}},
        {"after the last pilot iteration", {{"Pilot runs...", 40}}},
        {"in the burn-in", {{"Burn in...", 3}}},
        {"while sampling", {{"Calculation...", 5}}},
        {"in every phase, resumed three times",
         {{"Pilot runs...", 5}, {"Pilot runs...", 9}, {"Burn in...", 2}, {"Calculation...", 3}}},
        {"in double precision", {{"Pilot runs...", 12}, {"Calculation...", 4}}, Precision::fast},
        {"resumed without further checkpoints", {{"Burn in...", 3}}, Precision::extended, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.precision = c.precision;
        settings.threads = 1;
        // The reference is made under the case's own precision, so stopping, resuming and thread
        // counts are the only differences left to show.
        const Files expected = uninterrupted();

        PointMonitor first(c.stops[0]);
        RunResult result = run(first);
        // Each turn resumes from the last stop, and the turn with no stop left runs to the end.
        // For the stops {Pilot 12, Calculation 4}, the first run ends at the pilot stop, turn 1
        // ends at the sampling stop and turn 2 completes. Every turn has a new monitor, so its
        // stop is counted from where that resume began and not from the start of the phase.
        for (size_t k = 1; k <= c.stops.size(); ++k) {
            // A stop point that was never reached would leave a completed run, and the case would
            // then test no resume at all.
            ASSERT_EQ(result.outcome, RunOutcome::stopped);
            ASSERT_EQ(result.checkpoint, ckpt());
            std::optional<StopPoint> next;
            if (k < c.stops.size()) next = c.stops[k];
            PointMonitor monitor(next);
            // Thread counts alternate: none of them changes the files.
            const double minutes = k == c.stops.size() ? c.resume_minutes : 1;
            result = resume(ckpt(), monitor, k % 2 == 1 ? 3 : 1, minutes);
        }
        EXPECT_EQ(result.outcome, RunOutcome::completed);
        EXPECT_FALSE(fs::exists(ckpt())) << "a finished run leaves no checkpoint";
        expect_same_files(expected, files());
        clear_outputs();
    }
}

TEST_F(Checkpoints, AKilledRunGoesOnFromItsLastCheckpoint) {
    // The run takes one checkpoint on its clock and goes on to its end; a
    // copy of that checkpoint is what a kill would have left, with results
    // files longer than it recorded.
    const std::string saved = (dir / "saved.ckpt").string();
    struct Saving : PointMonitor {
        Saving(std::string from, std::string to)
            : PointMonitor(std::nullopt), from_(from), to_(to) {}
        bool stop_requested() override {
            // With minute_at = 30 the clock jumps once 30 checks have passed, and the copy is made
            // at the call that finds 31 passed, by when the due checkpoint must have been written.
            // The equality holds for one call only, as the count grows with each check. copy_file
            // throws if the checkpoint is not there.
            if (all_checks == minute_at + 1) fs::copy_file(from_, to_);
            return PointMonitor::stop_requested();
        }
        std::string from_, to_;
    };
    const Files expected = uninterrupted();
    bool pilot = false, burnin = false, sampling = false;
    for (int minute_at = 30; minute_at < 110; minute_at += 9) {
        SCOPED_TRACE(minute_at);
        // copy_file refuses to overwrite, so the copy of the previous turn has to go first. Its
        // absence after the run also shows that this turn made none.
        fs::remove(saved);
        Saving monitor(ckpt(), saved);
        monitor.minute_at = minute_at;
        ASSERT_EQ(run(monitor).outcome, RunOutcome::completed);
        if (!fs::exists(saved)) continue;  // the clock's minute came after the run
        Checkpoint c;
        std::string problem;
        ASSERT_TRUE(read_checkpoint(saved, c, problem)) << problem;
        const ChainPosition& at = c.position;
        pilot |= !at.main_phase;
        burnin |= at.main_phase && at.iteration <= settings.burnin;
        sampling |= at.main_phase && at.iteration > settings.burnin;

        // The finished run has left its complete results files and no checkpoint, so the saved one
        // can be put in its place. The resume must then drop the rows written after that
        // checkpoint, or they would appear twice.
        fs::copy_file(saved, ckpt());
        PointMonitor resumed(std::nullopt);
        EXPECT_EQ(resume(ckpt(), resumed, 2).outcome, RunOutcome::completed);
        Files got = files();
        expect_same_files(expected, got);
        clear_outputs();
    }
    EXPECT_TRUE(pilot && burnin && sampling) << "the kills did not fall in every phase";
}

TEST_F(Checkpoints, ARunThatCannotGoOnIsRefusedAndNothingIsTouched) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& dir);
        const char* said;
    };
    // Each spoiler gets the folder as an argument because a plain function pointer cannot hold a
    // lambda with captures. The last one opens the file for reading and writing so that it is not
    // truncated, and overwrites its second byte: the length still fits and only the content can
    // give it away.
    const Case cases[] = {
        {"input changed",
         [](const fs::path& d) { std::ofstream(d / "alleles.txt", std::ios::app) << "\n"; },
         "the input files have changed since the run began"},
        {"results file cut short", [](const fs::path& d) { fs::resize_file(d / "out/run.fst", 3); },
         "fewer than the"},
        {"results file gone", [](const fs::path& d) { fs::remove(d / "out/run_AccRte.txt"); },
         "Could not open file"},
        {"results file changed within its length",
         [](const fs::path& d) {
             std::fstream f(d / "out/run.fst", std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(1);
             f.put('#');
         },
         "bytes are not those the run had written at the checkpoint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case appends to this file, so it is written anew before each run. Otherwise
        // later runs would start from the altered input.
        std::ofstream(dir / "alleles.txt", std::ios::binary) << testing::small_genotypes_text;
        PointMonitor first(StopPoint{"Calculation...", 3});
        ASSERT_EQ(run(first).outcome, RunOutcome::stopped);
        c.spoil(dir);
        expect_refused(ckpt(), c.said);
        clear_outputs();
    }
}

TEST_F(Checkpoints, ANewRunRetiresTheCheckpointOfTheFilesItReplaces) {
    // Run A is stopped; run B of the same names, without checkpoints of its
    // own, replaces its files and is stopped too; A's checkpoint, had it been
    // kept, no longer fits them.
    PointMonitor a(StopPoint{"Calculation...", 3});
    ASSERT_EQ(run(a).outcome, RunOutcome::stopped);
    // The copy lies outside the output folder because run B is expected to remove the original.
    // Its name does not match the results either, so the results are looked for in the recorded
    // output folder, where B's files now are.
    const std::string kept = (dir / "kept.ckpt").string();
    fs::copy_file(ckpt(), kept);
    settings.seed = 322;
    settings.checkpoint_minutes = 0;
    PointMonitor b(StopPoint{"Calculation...", 2});
    ASSERT_EQ(run(b).outcome, RunOutcome::stopped);
    EXPECT_FALSE(fs::exists(ckpt())) << "the new run left the old run's checkpoint";
    expect_refused(kept, "are not those the run had written");
}

TEST_F(Checkpoints, AResumedRunShowsWhereItGoesOn) {
    struct Case {
        StopPoint stop;
        const char* phase;  // the first phase text the resumed run shows
        int percent;        // and its first percentage: the iteration of 70 it goes on at
    };
    // The percentages drop the fraction: 30 of 70 is 42.86 and shows 42, 43 of 70 is 61.43 and
    // shows 61, and 55 of 70 is 78.57 and shows 78.
    const Case cases[] = {
        {{"Pilot runs...", 30}, "Pilot runs...", 42},
        {{"Burn in...", 3}, "Burn in...", 61},
        {{"Calculation...", 3}, "Calculation...", 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        PointMonitor first(c.stop);
        ASSERT_EQ(run(first).outcome, RunOutcome::stopped);
        PointMonitor monitor(std::nullopt);
        ASSERT_EQ(resume(ckpt(), monitor, 1).outcome, RunOutcome::completed);
        ASSERT_FALSE(monitor.phases.empty());
        EXPECT_EQ(monitor.phases.front(), c.phase);
        ASSERT_FALSE(monitor.gauges.empty());
        EXPECT_EQ(monitor.gauges.front(), c.percent);
        // A run that goes on in the main phase must not show the pilot phase even briefly.
        if (std::string(c.phase) != "Pilot runs...") {
            EXPECT_EQ(std::count(monitor.phases.begin(), monitor.phases.end(), "Pilot runs..."), 0);
        }
        clear_outputs();
    }
}

TEST_F(Checkpoints, ACheckpointGoneOnFromUnderAnotherNameIsRemovedWithTheFinishedRun) {
    PointMonitor first(StopPoint{"Burn in...", 2});
    ASSERT_EQ(run(first).outcome, RunOutcome::stopped);
    // The finished run has to remove the file it was resumed from, not just the one at the path
    // its settings give. Both are checked below.
    const std::string renamed = (dir / "out/monday.ckpt").string();
    fs::rename(ckpt(), renamed);
    PointMonitor monitor(std::nullopt);
    ASSERT_EQ(resume(renamed, monitor, 1).outcome, RunOutcome::completed);
    EXPECT_FALSE(fs::exists(renamed));
    EXPECT_FALSE(fs::exists(ckpt()));
}

TEST_F(Checkpoints, FieldsThatPlaceTheChainAreCheckedOnLoad) {
    PointMonitor first(StopPoint{"Calculation...", 3});
    ASSERT_EQ(run(first).outcome, RunOutcome::stopped);
    Checkpoint good;
    std::string problem;
    ASSERT_TRUE(read_checkpoint(ckpt(), good, problem)) << problem;
    // The cases below change alpha_included[1], which belongs to a real factor only when there are
    // two.
    ASSERT_EQ(settings.nb_factors, 2);

    // The chain's state as read back into the run's data, to spoil its model.
    ModelState state;
    SilentMonitor quiet;
    testing::MemoryOutputs memory;
    RunSettings reading = settings;
    reading.check_input = false;
    ASSERT_EQ(read_run_input(state, reading, memory, quiet), 0);
    // restore_chain fills a state that read_run_input has already set up from the input, so the
    // order of the two matters.
    ASSERT_TRUE(restore_chain(state, good.chain));
    // state is captured by value and copied again on each call, so a change made for one case does
    // not reach the next. The chain bytes are then written anew from the changed copy.
    const auto with_chain = [state](Checkpoint& c, auto change) {
        ModelState s = state;
        change(s);
        c.chain = chain_bytes(s);
    };
    struct Case {
        const char* name;
        std::function<void(Checkpoint&)> spoil;
        const char* said;
    };
    // A Mersenne Twister state has 624 words, numbered 0 to 623, so next_word = 624 points past
    // the end while left says that the state is not used up. The last two cases keep the chain
    // readable but make the model contradict itself: a flag that is neither 0 nor 1, and a model
    // number that no longer matches the flags.
    const Case cases[] = {
        {"generator past its words",
         [](Checkpoint& c) {
             c.generator.next_word = 624;
             c.generator.left = 5;
         },
         "do not read back"},
        {"generator before its words", [](Checkpoint& c) { c.generator.next_word = -3; },
         "do not read back"},
        {"a length below -1", [](Checkpoint& c) { c.length[0] = -7; }, "do not read back"},
        {"a pilot run beyond the run's",
         [](Checkpoint& c) {
             c.position.main_phase = false;
             c.position.pilot_run = 7;
         },
         "lies outside its run"},
        {"an iteration beyond the run's", [](Checkpoint& c) { c.position.iteration = 1000; },
         "lies outside its run"},
        {"a factor flag of 2",
         [&](Checkpoint& c) { with_chain(c, [](ModelState& s) { s.alpha_included[1] = 2; }); },
         "does not fit"},
        {"a model number that is not the model's",
         [&](Checkpoint& c) { with_chain(c, [](ModelState& s) { s.model_index += 1; }); },
         "does not fit"},
    };
    const std::string path = (dir / "out/crafted.ckpt").string();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Checkpoint c = good;
        k.spoil(c);
        // The altered fields are written out as a well-formed checkpoint, so the refusal must come
        // from the check of the field and not from the test for damage.
        ASSERT_TRUE(write_checkpoint(path, c, problem)) << problem;
        Checkpoint read;
        // Some fields can be judged from the checkpoint alone and are refused on loading. The
        // others need the run's settings or input, and for them the refusal is expected from the
        // resume.
        if (!read_checkpoint(path, read, problem)) {
            EXPECT_NE(problem.find(k.said), std::string::npos) << problem;
            continue;
        }
        expect_refused(path, k.said);
    }
}

TEST_F(Checkpoints, ARunOnAConvertedVariantFileGoesOnAndKnowsItsInput) {
    // The run reads the text converted from the VCF, population map and
    // environment table: that text is what the checkpoint's hash is of.
    std::ofstream(dir / "s.vcf", std::ios::binary)
        << "##fileformat=VCFv4.2\n##contig=<ID=chr1>\n"
           "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
           "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta1\ta2\tb1\tb2\tc1\tc2\n"
           "chr1\t100\ts1\tA\tG\t.\tPASS\t.\tGT\t0/0\t0/1\t1/1\t0/1\t0/0\t0/0\n"
           "chr1\t200\ts2\tC\tT\t.\tPASS\t.\tGT\t0/1\t0/1\t0/0\t0/0\t1/1\t0/1\n"
           "chr1\t300\ts3\tG\tA\t.\tPASS\t.\tGT\t1/1\t0/1\t0/1\t0/0\t0/0\t0/1\n";
    std::ofstream(dir / "s.popmap", std::ios::binary)
        << "a1\tA\na2\tA\nb1\tB\nb2\tB\nc1\tC\nc2\tC\n";
    std::ofstream(dir / "s.csv", std::ios::binary) << "pop,temp,alt\nA,1,200\nB,4,900\nC,2,500\n";
    settings.source.vcf = (dir / "s.vcf").string();
    settings.source.popmap = (dir / "s.popmap").string();
    settings.source.environment = (dir / "s.csv").string();
    settings.threads = 1;
    const Files expected = uninterrupted();

    PointMonitor first(StopPoint{"Burn in...", 2});
    ASSERT_EQ(run(first).outcome, RunOutcome::stopped);
    // The completed resume removes its checkpoint, so a copy is kept for the second half of the
    // test.
    const std::string kept = (dir / "kept.ckpt").string();
    fs::copy_file(ckpt(), kept);
    PointMonitor monitor(std::nullopt);
    ASSERT_EQ(resume(ckpt(), monitor, 2).outcome, RunOutcome::completed);
    expect_same_files(expected, files());

    fs::copy_file(kept, ckpt());
    // One digit differs from the table used before, C's temp going from 2 to 3, and the length
    // stays the same. The change reaches the chain only through the converted text, so the hash
    // must cover what was converted.
    std::ofstream(dir / "s.csv", std::ios::binary | std::ios::trunc)
        << "pop,temp,alt\nA,1,200\nB,4,900\nC,3,500\n";
    expect_refused(ckpt(), "the input files have changed");
}

// The checkpoint at `path` as the first format had it: no hashes of the
// results files, and the hash of the input files read whole.
void make_first_format(const std::string& path, const RunSettings& s) {
    std::string bytes = read_file(path);
    Checkpoint c;
    std::string problem;
    ASSERT_TRUE(parse_checkpoint(bytes, path, c, problem)) << problem;
    SilentMonitor monitor;
    uint64_t input = 0;
    // The hash is taken of the input files as they are now, so they must not have changed since
    // the run was stopped.
    ASSERT_TRUE(legacy_input_hash(s, monitor, input, problem)) << problem;
    const size_t format_at = std::strlen("TARVEK CHECKPOINT\n");
    const uint32_t first = 1;
    std::memcpy(bytes.data() + format_at, &first, sizeof first);
    // The input hash follows the format number (4 bytes) and three strings, each stored after an
    // 8-byte length. With strings of 3, 10 and 100 bytes it begins at 18 + 4 + 24 + 113 = 159. A
    // change to the fields before it must be followed here.
    const size_t input_at =
        format_at + 4 + 3 * 8 + c.version.size() + c.folder.size() + c.run_record.size();
    std::memcpy(bytes.data() + input_at, &input, sizeof input);
    // The results files' hashes are the last field before the 8-byte checksum, so cutting both off
    // the end leaves the shorter first layout.
    bytes.resize(bytes.size() - 8 - sizeof c.content);
    // The checksum covers all the bytes before it and so is computed after the other changes. A
    // sum taken earlier would make the file read as damaged.
    uint64_t sum = fnv_offset;
    fnv_add(sum, bytes.data(), bytes.size());
    bytes.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Checkpoints, ACheckpointOfTheFirstFormatStillGoesOn) {
    const Files expected = uninterrupted();
    PointMonitor first(StopPoint{"Burn in...", 2});
    ASSERT_EQ(run(first).outcome, RunOutcome::stopped);
    make_first_format(ckpt(), settings);
    Checkpoint c;
    std::string problem;
    ASSERT_TRUE(read_checkpoint(ckpt(), c, problem)) << problem;
    // Shows that the rewritten file really is read as the first format, without which the rest
    // would test the current one.
    EXPECT_EQ(c.format, 1u);

    std::ofstream(dir / "alleles.txt", std::ios::app) << "\n";
    expect_refused(ckpt(), "the input files have changed");

    // Puts back the exact bytes the hash was taken of. The refused resume left the checkpoint in
    // place, so the same one can now go on.
    std::ofstream(dir / "alleles.txt", std::ios::binary | std::ios::trunc)
        << testing::small_genotypes_text;
    PointMonitor monitor(std::nullopt);
    EXPECT_EQ(resume(ckpt(), monitor, 2).outcome, RunOutcome::completed);
    ASSERT_FALSE(monitor.messages.empty());
    EXPECT_NE(monitor.messages.front().find("written by an earlier build"), std::string::npos);
    expect_same_files(expected, files());
}

TEST_F(Checkpoints, ADamagedCheckpointOrAnotherVersionsIsRefused) {
    PointMonitor first(StopPoint{"Burn in...", 2});
    ASSERT_EQ(run(first).outcome, RunOutcome::stopped);
    const std::string good = read_file(ckpt());
    Checkpoint c;
    std::string problem;
    ASSERT_TRUE(read_checkpoint(ckpt(), c, problem)) << problem;

    struct Case {
        const char* name;
        std::string text;
        const char* said;
    };
    std::string flipped = good;
    // Flipping a bit by exclusive or changes the byte whatever its value, which writing a fixed
    // byte would not ensure.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    // The first two texts still begin like a checkpoint and so are called damaged. The last two
    // lack that beginning and are not taken for a checkpoint at all.
    const Case cases[] = {
        {"a byte changed", flipped, "the checkpoint is damaged"},
        {"cut short", good.substr(0, good.size() / 2), "the checkpoint is damaged"},
        {"empty", "", "not a checkpoint"},
        {"another file", "[loci]=4\n", "not a checkpoint"},
    };
    const std::string path = (dir / "spoilt.ckpt").string();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << k.text;
        Checkpoint read;
        EXPECT_FALSE(read_checkpoint(path, read, problem));
        EXPECT_NE(problem.find(k.said), std::string::npos) << problem;
    }

    // The file is written whole with another version in it, so it loads without complaint and
    // resume_settings is what refuses it.
    c.version = "0.9";
    ASSERT_TRUE(write_checkpoint(path, c, problem)) << problem;
    Checkpoint old;
    ASSERT_TRUE(read_checkpoint(path, old, problem)) << problem;
    RunSettings s;
    EXPECT_FALSE(resume_settings(old, path, s, problem));
    EXPECT_NE(problem.find("written by tarvek 0.9"), std::string::npos) << problem;
}

// The checkpoint is built in memory with just the fields resume_settings needs here, and its path
// is used as text: none of the folders named has to exist.
TEST_F(Checkpoints, RelativePathsAreFoundFromTheRunsFolderAndTheResultsBesideTheCheckpoint) {
    Checkpoint c;
    c.version = "x";
    c.folder = "/data/lake";
    RunSettings s = settings;
    s.genotypes = "alleles.txt";
    s.factors = "/abs/factors.txt";
    s.outdir = "results/";
    s.out_file = "lake";
    std::ostringstream record;
    write_run_record(record, s);
    c.run_record = record.str();
    struct Case {
        std::string path, outdir;
    };
    // A checkpoint named after the results, lake.ckpt for lake, is taken to lie beside them, so
    // its own folder replaces the recorded one and a bare name gives an empty folder. Under
    // another name the recorded "results/" is used, taken from the run's folder /data/lake.
    const Case cases[] = {
        {"/moved/lake.ckpt", "/moved/"},
        {"lake.ckpt", ""},
        {"/data/lake/other.ckpt", "/data/lake/results/"},
    };
    for (const Case& k : cases) {
        RunSettings read;
        std::string problem;
        c.version = program_version();
        ASSERT_TRUE(resume_settings(c, k.path, read, problem)) << problem;
        EXPECT_EQ(read.genotypes, "/data/lake/alleles.txt");
        EXPECT_EQ(read.factors, "/abs/factors.txt");
        EXPECT_EQ(read.outdir, k.outdir) << k.path;
    }
}

}  // namespace
}  // namespace tarvek
