// The checkpoint reader on any bytes, and what a resume does with what it
// reads. When the first byte is odd, the right check sum is put at the end of
// the rest, so that the fuzzer reaches the fields behind it; the rest is the
// checkpoint file. The seeds are checkpoints of runs on the data set below.
// A checkpoint that reads must write back to the same fields; one whose
// settings read back and whose chain fits the data set must place the chain
// within its run, with a generator that can draw and a model that is one of
// the run's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "fuzz_messages.h"
#include "input/input_reading.h"
#include "run/checkpoint.h"
#include "run/file_hash.h"
#include "sampler/model_jump.h"

using namespace tarvek;

namespace {

const char* genotypes =
    "Three populations\n[loci]=4\n[populations]=3\n"
    "[pop]=1\n1 20 3 10 6 4\n2 20 2 12 8\n3 20 2 0 20\n4 20 4 5 5 5 5\n"
    "[pop]=2\n1 18 3 5 9 4\n2 18 2 9 9\n3 18 2 3 15\n4 18 4 1 2 3 12\n"
    "[pop]=3\n1 22 3 2 10 10\n2 22 2 15 7\n3 22 2 11 11\n4 22 4 0 0 11 11\n";
const char* factors = "[temperature]= 12.5 14.0 9.8\n[altitude]= 200 1500 850\n";

bool same(const Checkpoint& a, const Checkpoint& b) {
    return a.version == b.version && a.folder == b.folder && a.run_record == b.run_record &&
           a.input_hash == b.input_hash && a.position.main_phase == b.position.main_phase &&
           a.position.pilot_run == b.position.pilot_run &&
           a.position.iteration == b.position.iteration &&
           a.position.sampling_reached == b.position.sampling_reached && a.chain == b.chain &&
           std::memcmp(&a.generator, &b.generator, sizeof a.generator) == 0 &&
           a.length == b.length && a.content == b.content;
}

// What a resume does after reading: the settings, the chain put back into
// the data, its place in the run.
void take_up(const Checkpoint& c) {
    RunSettings s;
    std::string problem;
    if (!resume_settings(c, "fuzz.ckpt", s, problem) || !settings_problem(s).empty() ||
        !derive_settings(s))
        return;
    ModelState state;
    state.nb_factors = s.nb_factors;
    state.inter_requested = s.inter_requested;
    std::istringstream genotype_text(genotypes);
    std::istringstream factor_text(factors);
    fuzz::CountedMessages messages;
    if (read_input(state, genotype_text, "g.txt", &factor_text, "f.txt", nullptr, messages) != 0)
        return;
    if (!restore_chain(state, c.chain)) return;
    for (int32_t k = 0; k < state.nb_factors; ++k) {
        const int32_t flag = state.alpha_included[static_cast<size_t>(k)];
        fuzz::require(flag == 0 || flag == 1, "factor flags are 0 or 1");
    }
    fuzz::require(state.inter_included == 0 || state.inter_requested,
                  "the interaction only in a run that has it");
    fuzz::require(state.model_index == model_number(state), "the model number is the model's");
    if (!position_problem(c.position, s).empty()) return;
    const ChainPosition& at = c.position;
    fuzz::require(at.main_phase ? at.iteration <= s.nb_iterations
                                : at.pilot_run <= s.nb_pilot && at.iteration <= s.pilot_length,
                  "the place lies within the run");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 1 && bytes.size() >= sizeof(uint64_t)) {
        const size_t body = bytes.size() - sizeof(uint64_t);
        uint64_t sum = fnv_offset;
        fnv_add(sum, bytes.data(), body);
        std::memcpy(bytes.data() + body, &sum, sizeof sum);
    }
    Checkpoint c;
    std::string problem;
    const bool read = parse_checkpoint(bytes, "fuzz.ckpt", c, problem);
    fuzz::require(read == problem.empty(), "a problem exactly when it does not read");
    if (!read) return 0;
    // Drawing from a generator whose word lies outside its block is caught here.
    MtGenerator g = c.generator;
    for (int k = 0; k < 1000; ++k) next_u32(g);

    Checkpoint again;
    Checkpoint written = c;
    if (c.format < checkpoint_format) written.content.fill(0);
    fuzz::require(parse_checkpoint(checkpoint_bytes(written), "again.ckpt", again, problem) &&
                      same(written, again),
                  "what reads writes back to the same fields");
    take_up(c);
    return 0;
}
