/*
 * Turns a checkpoint into bytes and back, puts it on the disk, and rebuilds a run's settings and
 * chain state from it. Writing goes from chain_bytes, whose result is carried as one string in
 * Checkpoint::chain, through checkpoint_bytes to write_checkpoint. Reading goes through
 * read_checkpoint to parse_checkpoint; resume_settings, position_problem and restore_chain then
 * hold the parts against the program and the run. Values are stored as raw bytes without names, so
 * a writer and its reader must list the same fields in the same order: a field added to one alone
 * shifts what follows it.
 */
#include "run/checkpoint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <type_traits>

#include "input/available_memory.h"
#include "input/could_not_open.h"
#include "results/result_files.h"
#include "run/file_hash.h"
#include "run/run_input.h"
#include "run/run_record.h"
#include "sampler/model_jump.h"

namespace tarvek {

namespace {

constexpr char magic[] = "TARVEK CHECKPOINT\n";
// The closing zero of the literal is not written: the text takes 18 bytes, and with the 4 of the
// format number the header takes 22.
constexpr size_t magic_size = sizeof magic - 1;
constexpr size_t header_size = magic_size + sizeof(uint32_t);

// Appends values as they lie in memory, so the machine's byte order and type sizes are part of the
// format. Strings and vectors are preceded by their length in 64 bits: three doubles take 8 + 24 =
// 32 bytes.
class Bytes {
  public:
    template <typename T>
    void put(const T& v) {
        // A type that owns memory would have its pointer stored instead of its contents; this
        // makes such a call fail to compile.
        static_assert(std::is_trivially_copyable_v<T>);
        const char* p = reinterpret_cast<const char*>(&v);
        text.append(p, sizeof(T));
    }
    template <typename T>
    void put_vector(const std::vector<T>& v) {
        put(static_cast<uint64_t>(v.size()));
        for (const T& x : v) put(x);
    }
    void put_string(const std::string& s) {
        put(static_cast<uint64_t>(s.size()));
        text += s;
    }
    std::string text;
};

// Takes values from bytes made by Bytes, in the same order. at_ never passes the end of the text,
// so the subtractions from text_.size() cannot wrap. Only a reference to the string is kept, so
// the string must outlive the reader.
class Reader {
  public:
    explicit Reader(const std::string& s) : text_(s) {}
    template <typename T>
    bool get(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (text_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&v, text_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // A vector of `expected` elements (any length when expected < 0).
    template <typename T>
    bool get_vector(std::vector<T>& v, int64_t expected = -1) {
        uint64_t n = 0;
        // Dividing the bytes left, instead of multiplying n, cannot overflow, and a damaged count
        // is refused before resize allocates for it. With 40 bytes left, at most 5 doubles are
        // accepted.
        if (!get(n) || n > (text_.size() - at_) / sizeof(T)) return false;
        if (expected >= 0 && n != static_cast<uint64_t>(expected)) return false;
        v.resize(n);
        for (T& x : v)
            if (!get(x)) return false;
        return true;
    }
    bool get_string(std::string& s) {
        uint64_t n = 0;
        if (!get(n) || n > text_.size() - at_) return false;
        s.assign(text_, at_, n);
        at_ += n;
        return true;
    }
    bool at_end() const { return at_ == text_.size(); }

  private:
    const std::string& text_;
    size_t at_ = 0;
};

// write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated.
bool write_all(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes 0 bytes sets no errno, yet write_checkpoint builds its message
            // from errno, so a reason is filled in.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// "a/b.ckpt" gives "a", "/b.ckpt" gives "/" and "b.ckpt" gives ".".
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// `path` as seen from `folder` when it is relative.
std::string from_folder(const std::string& folder, const std::string& path) {
    // An empty path stays empty; joined, it would name the folder itself.
    if (path.empty() || path.front() == '/') return path;
    return folder + "/" + path;
}

}  // namespace

std::string checkpoint_path(const RunSettings& s) {
    // No separator is added, so outdir must be empty or end in a slash; resume_settings sets it
    // that way.
    return s.outdir + s.out_file + ".ckpt";
}

std::string checkpoint_bytes(const Checkpoint& c) {
    Bytes b;
    b.text.append(magic, magic_size);
    b.put(checkpoint_format);
    b.put_string(c.version);
    b.put_string(c.folder);
    b.put_string(c.run_record);
    b.put(c.input_hash);
    const ChainPosition& at = c.position;
    // Stored as a byte of 0 or 1, so that parse_checkpoint can refuse other values; copying such a
    // byte straight into a bool would be undefined.
    b.put(static_cast<uint8_t>(at.main_phase));
    b.put(at.pilot_run);
    b.put(at.iteration);
    b.put_vector(at.sum_sq_alpha);
    b.put(at.sum_sq_inter);
    b.put(static_cast<uint8_t>(at.sampling_reached));
    b.put_string(c.chain);
    b.put(c.generator);
    b.put(c.length);
    b.put(c.content);
    // The sum covers all bytes before it, the header included, and takes the last 8 bytes of the
    // file.
    uint64_t sum = fnv_offset;
    fnv_add(sum, b.text.data(), b.text.size());
    b.put(sum);
    return b.text;
}

bool write_checkpoint(const std::string& path, const Checkpoint& c, std::string& problem) {
    const std::string bytes = checkpoint_bytes(c);
    // Placed in the same folder as the target because rename replaces a file in one step only
    // within one file system.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = temporary + ": " + std::strerror(errno);
        return false;
    }
    // The data must be on the disk before the rename: otherwise a power loss could leave the new
    // name on incomplete contents, with the previous checkpoint already gone.
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    // Saved here because close may overwrite errno. If `ok` still holds in the branch below, it
    // was the rename that failed, and errno is its own.
    const int error = errno;
    if (::close(fd) != 0 && ok) ok = false;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = path + ": " + std::strerror(ok ? errno : error);
        std::remove(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is not reported as a failure, since the file already
    // stands under its final name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace {

// Reads up to `n` bytes from `fd` and appends them to `text`; the bytes read,
// or -1 (errno kept) on an error.
ssize_t read_up_to(int fd, std::string& text, size_t n) {
    const size_t start = text.size();
    // The text is grown by `n` first and cut back to what arrived. After an error it keeps the
    // grown size, so the caller must discard it.
    text.resize(start + n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, text.data() + start + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        // End of file: a result below `n` means there was nothing more to read.
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    text.resize(start + got);
    return static_cast<ssize_t>(got);
}

std::string too_large(const std::string& path, uint64_t bytes, uint64_t room) {
    return path + ": " + std::to_string(bytes) +
           " bytes, more than the memory this process may still take (" + std::to_string(room) +
           " bytes); it cannot be used";
}

// The bytes of the checkpoint file open as `fd`: the header first, which
// must be a checkpoint's, then the rest, no more than the file holds and the
// memory left may take.
bool read_checkpoint_bytes(int fd, const std::string& path, std::string& text,
                           std::string& problem) {
    const std::string unreadable = "Could not read file\n" + path + ": ";
    if (read_up_to(fd, text, header_size) < 0) {
        problem = unreadable + std::strerror(errno);
        return false;
    }
    if (text.size() < magic_size || text.compare(0, magic_size, magic) != 0) {
        problem = path + ": not a checkpoint of this program";
        return false;
    }
    // Stays 0 when the file ends inside the format number, which leads to the "cut short" message
    // below.
    uint32_t format = 0;
    if (text.size() == header_size) std::memcpy(&format, text.data() + magic_size, sizeof format);
    if (format == 0 || format > checkpoint_format) {
        problem = text.size() < header_size
                      ? path + ": the checkpoint is damaged (it is cut short); it cannot be used"
                      : path + ": a checkpoint of format " + std::to_string(format) +
                            ", which this version of the program does not read";
        return false;
    }
    struct stat info {};
    // Only a regular file has a size that can be judged beforehand; a pipe or device is held to
    // `room` as its bytes arrive.
    const bool sized = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const uint64_t room = available_memory_bytes();
    if (sized && static_cast<uint64_t>(info.st_size) > room) {
        problem = too_large(path, static_cast<uint64_t>(info.st_size), room);
        return false;
    }
    try {
        if (sized) text.reserve(static_cast<size_t>(info.st_size));
        for (;;) {
            const ssize_t n = read_up_to(fd, text, size_t{1} << 20);
            if (n < 0) {
                problem = unreadable + std::strerror(errno);
                return false;
            }
            if (n == 0) return true;
            // Tested after each block of at most 1 MiB, so an endless input is refused no more
            // than one block past the limit.
            if (text.size() > room) {
                problem = too_large(path, text.size(), room);
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        // An allocation can fail even below `room`; that is reported as the same refusal instead
        // of ending the program.
        problem = too_large(path, text.size(), room);
        return false;
    }
}

// Every field that places the chain lies in its range.
bool in_range(const Checkpoint& c) {
    // A next_word of 600 goes with a `left` of 24, and 624 with 0, when the block is used up.
    const MtGenerator& g = c.generator;
    // The generator hands out words[next_word] while `left` is not 0.
    if (g.next_word < 0 || g.next_word > 624 || g.left != 624 - g.next_word) return false;
    // position_problem tests only upper bounds, so negative places have to be refused here.
    if (c.position.pilot_run < 0 || c.position.iteration < 0) return false;
    for (const int64_t length : c.length)
        if (length < -1) return false;
    return true;
}

}  // namespace

bool read_checkpoint(const std::string& path, Checkpoint& c, std::string& problem) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = could_not_open_message(path, std::strerror(errno));
        return false;
    }
    std::string text;
    const bool read = read_checkpoint_bytes(fd, path, text, problem);
    ::close(fd);
    return read && parse_checkpoint(text, path, c, problem);
}

bool parse_checkpoint(const std::string& bytes, const std::string& name, Checkpoint& c,
                      std::string& problem) {
    // compare clips its range to a shorter input, which then differs from the magic, so no length
    // test is needed first.
    if (bytes.compare(0, magic_size, magic) != 0) {
        problem = name + ": not a checkpoint of this program";
        return false;
    }
    const std::string damaged = name + ": the checkpoint is damaged (";
    if (bytes.size() < header_size + sizeof(uint64_t)) {
        problem = damaged + "it is cut short); it cannot be used";
        return false;
    }
    // The sum is checked before the fields are parsed. Of a file of 1000 bytes, the first 992 are
    // summed and compared with the last 8.
    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof stored);
    uint64_t sum = fnv_offset;
    fnv_add(sum, bytes.data(), body);
    if (sum != stored) {
        problem = damaged + "its check sum does not match its contents); it cannot be used";
        return false;
    }
    const std::string text = bytes.substr(0, body);
    Reader r(text);
    std::string skip(magic_size, '\0');
    // The size test above guarantees the magic and the format number, so the results of these
    // reads need no check.
    for (char& ch : skip) r.get(ch);
    r.get(c.format);
    if (c.format == 0 || c.format > checkpoint_format) {
        problem = name + ": a checkpoint of format " + std::to_string(c.format) +
                  ", which this version of the program does not read";
        return false;
    }
    uint8_t main_phase = 0, sampling_reached = 0;
    ChainPosition& at = c.position;
    // Format 1 stores no content hashes; clearing them keeps values from an earlier use of `c`
    // from remaining.
    c.content.fill(0);
    // The order mirrors checkpoint_bytes. Reading stops at the first field that does not fit, and
    // at_end refuses leftover bytes. After a false return `c` may be partly filled.
    const bool ok = r.get_string(c.version) && r.get_string(c.folder) &&
                    r.get_string(c.run_record) && r.get(c.input_hash) && r.get(main_phase) &&
                    r.get(at.pilot_run) && r.get(at.iteration) && r.get_vector(at.sum_sq_alpha) &&
                    r.get(at.sum_sq_inter) && r.get(sampling_reached) && r.get_string(c.chain) &&
                    r.get(c.generator) && r.get(c.length) && (c.format < 2 || r.get(c.content)) &&
                    r.at_end();
    at.main_phase = main_phase != 0;
    at.sampling_reached = sampling_reached != 0;
    if (!ok || main_phase > 1 || sampling_reached > 1 || !in_range(c)) {
        problem = damaged + "its contents do not read back); it cannot be used";
        return false;
    }
    return true;
}

std::string position_problem(const ChainPosition& at, const RunSettings& s) {
    // An iteration equal to nb_iterations fits: it is the place of a chain that has done them all.
    bool fits = at.iteration <= s.nb_iterations;
    std::string place = "main phase";
    if (!at.main_phase) {
        // After the last pilot run, the estimates that follow it.
        fits = at.pilot_run < s.nb_pilot ? at.iteration < s.pilot_length
                                         : at.pilot_run == s.nb_pilot && at.iteration == 0;
        fits = fits && !at.sampling_reached;
        // Pilot runs count from 0 in the position and from 1 in the message.
        place = "pilot run " + std::to_string(at.pilot_run + 1);
    }
    if (fits) return {};
    return "the chain's place (" + place + ", iteration " + std::to_string(at.iteration) +
           ") lies outside its run";
}

bool legacy_input_hash(const RunSettings& s, MessageSink& stop, uint64_t& hash,
                       std::string& problem) {
    hash = fnv_offset;
    for (const std::string& f : input_files(s)) {
        int64_t count = 0;
        if (!hash_file_bytes(f, 0, -1, hash, count, stop, problem)) return false;
        // One hash runs through all files, and each file's byte count is mixed in at its end, so
        // the boundaries between files count as well as their bytes.
        hash = fnv_end(hash, static_cast<uint64_t>(count));
    }
    return true;
}

std::string chain_bytes(const ModelState& s) {
    Bytes b;
    // The counts come first so that restore_chain can refuse the state of other data before it
    // changes `s`.
    b.put(s.nb_locus);
    b.put(s.nb_pop);
    b.put(s.nb_factors);
    // How many vectors follow is not stored: restore_chain loops over its own allele_freq.
    for (const FreqLocus& f : s.allele_freq) b.put_vector(f.allele);
    b.put_vector(s.theta);
    b.put_vector(s.mu);
    b.put_vector(s.acc_theta);
    b.put(s.a0);
    b.put_vector(s.alpha);
    b.put(s.a_inter);
    b.put_vector(s.alpha_included);
    b.put(s.inter_included);
    b.put(s.model_index);
    b.put(s.sigma2);
    b.put(s.log_lik);
    b.put(s.var_prop_alpha);
    b.put(s.var_prop_theta);
    b.put(s.var_prop_sigma);
    b.put(s.var_prop_p);
    b.put_vector(s.mean_alpha);
    b.put_vector(s.var_alpha);
    b.put(s.mean_alpha_inter);
    b.put(s.var_alpha_inter);
    b.put(s.acc_a0);
    b.put(s.acc_inter);
    b.put_vector(s.acc_alpha);
    b.put(s.acc_p);
    b.put(s.acc_rj);
    b.put(s.acc_sigma);
    b.put(s.iteration);
    return b.text;
}

// Once the counts match, values go straight into `s`, so a false return can leave it partly
// overwritten and unfit to run on.
bool restore_chain(ModelState& s, const std::string& bytes) {
    Reader r(bytes);
    int32_t loci = 0, pops = 0, factors = 0;
    if (!r.get(loci) || !r.get(pops) || !r.get(factors) || loci != s.nb_locus || pops != s.nb_pop ||
        factors != s.nb_factors)
        return false;
    for (FreqLocus& f : s.allele_freq)
        if (!r.get_vector(f.allele, f.nb_alleles)) return false;
    // Every array has the length reading the data gave it.
    const auto n = [](const auto& v) { return static_cast<int64_t>(v.size()); };
    // Each expected length is taken from the vector as it stands, so `s` must have been sized from
    // the input files before this call. The order is that of chain_bytes.
    const bool read =
        r.get_vector(s.theta, n(s.theta)) && r.get_vector(s.mu, n(s.mu)) &&
        r.get_vector(s.acc_theta, n(s.acc_theta)) && r.get(s.a0) &&
        r.get_vector(s.alpha, n(s.alpha)) && r.get(s.a_inter) &&
        r.get_vector(s.alpha_included, n(s.alpha_included)) && r.get(s.inter_included) &&
        r.get(s.model_index) && r.get(s.sigma2) && r.get(s.log_lik) && r.get(s.var_prop_alpha) &&
        r.get(s.var_prop_theta) && r.get(s.var_prop_sigma) && r.get(s.var_prop_p) &&
        r.get_vector(s.mean_alpha, n(s.mean_alpha)) && r.get_vector(s.var_alpha, n(s.var_alpha)) &&
        r.get(s.mean_alpha_inter) && r.get(s.var_alpha_inter) && r.get(s.acc_a0) &&
        r.get(s.acc_inter) && r.get_vector(s.acc_alpha, n(s.acc_alpha)) && r.get(s.acc_p) &&
        r.get(s.acc_rj) && r.get(s.acc_sigma) && r.get(s.iteration) && r.at_end();
    if (!read) return false;
    // The model jump flips the flags and reads the model number back.
    const auto flag = [](int32_t f) { return f == 0 || f == 1; };
    for (int32_t k = 0; k < s.nb_factors; ++k)
        if (!flag(s.alpha_included[static_cast<size_t>(k)])) return false;
    if (!flag(s.inter_included) || (s.inter_included == 1 && !s.inter_requested)) return false;
    // The number is worked out anew from the flags just restored, which is why they are checked
    // first.
    return s.model_index == model_number(s);
}

bool resume_settings(const Checkpoint& c, const std::string& path, RunSettings& s,
                     std::string& problem) {
    // A readable format is not enough to go on: the versions are compared as whole strings, and
    // any difference refuses the run.
    if (c.version != program_version()) {
        problem = path + ": written by tarvek " + c.version + "; this is tarvek " +
                  program_version() +
                  ". A run goes on only with the version that began it: resume it with tarvek " +
                  c.version + ", or start it again.";
        return false;
    }
    std::istringstream record(c.run_record);
    if (!read_run_record(record, path, s, problem)) {
        problem = path + ": the settings it holds do not read back: " + problem;
        return false;
    }
    // These paths come from the run record, so they can be completed only after it has been read.
    s.genotypes = from_folder(c.folder, s.genotypes);
    s.factors = from_folder(c.folder, s.factors);
    for (std::string* f : {&s.source.vcf, &s.source.genepop, &s.source.structure, &s.source.popmap,
                           &s.source.environment})
        *f = from_folder(c.folder, *f);
    // The results files are where the checkpoint is, even when the folder
    // has been moved with them.
    const std::string name = s.out_file + ".ckpt";
    // For out_file "run1", the path "moved/run1.ckpt" gives the outdir "moved/", and "run1.ckpt"
    // gives an empty one. "xrun1.ckpt" only ends in the same letters; the slash test sends it to
    // the other branch.
    if (path.size() >= name.size() &&
        path.compare(path.size() - name.size(), name.size(), name) == 0 &&
        (path.size() == name.size() || path[path.size() - name.size() - 1] == '/')) {
        s.outdir = path.substr(0, path.size() - name.size());
    } else {
        // For a checkpoint under another name, the recorded outdir is used. "." replaces an empty
        // one because from_folder would leave that empty, and back() needs a character: folder
        // "/data" then gives "/data/./".
        s.outdir = from_folder(c.folder, s.outdir.empty() ? "." : s.outdir);
        if (s.outdir.back() != '/') s.outdir += '/';
    }
    return true;
}

}  // namespace tarvek
