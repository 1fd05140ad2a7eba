"""The analyses a workflow config asks for, and the files and options of each.

Standard library only: the Snakefile imports this module, and so does the test of the
seeds and the table of analyses (tests/workflow/plan_test.py).
"""

import csv
import io
import math
import os
import re
import shutil
from dataclasses import dataclass, field

SEED_STEP = 1000003
SEED_RANGE = 2**32

# Run settings: config key, `tarvek run` option, and whether `tarvek check` takes it too.
RUN_OPTIONS = [
    ("sample_size", "--sample-size", True),
    ("interval", "--interval", True),
    ("burnin", "--burnin", True),
    ("pilot_runs", "--pilot-runs", True),
    ("pilot_length", "--pilot-length", True),
    ("precision", "--precision", False),
]
RUN_DEFAULTS = {"threads": 1, "mem_mb": 2000, "runtime": 1440, "options": []}
RUN_KEYS = {key for key, _, _ in RUN_OPTIONS} | set(RUN_DEFAULTS)


def chain_seed(seed, chain):
    """The seed of chain `chain` (from 1) of an analysis whose seed is `seed`."""
    return (seed + SEED_STEP * (chain - 1)) % SEED_RANGE


class PlanError(Exception):
    """A config that cannot be run; the text names the file, the line and the problem."""


@dataclass
class DataSet:
    name: str
    genotypes: str = None  # a genotype file as given, or None when converted
    factors: str = None
    vcf: str = None
    popmap: str = None
    genepop: str = None
    structure: str = None
    environment: str = None
    factors_columns: list = None
    convert_options: list = field(default_factory=list)
    min_maf: float = None  # --min-maf of the conversion, None: none
    min_mac: int = None  # --min-mac of the conversion, None: none
    factor_names: list = field(default_factory=list)

    def filter_options(self):
        """The allele frequency filters of the conversion, as `tarvek convert` options."""
        options = []
        if self.min_maf is not None:
            options += ["--min-maf", repr(float(self.min_maf))]
        if self.min_mac is not None:
            options += ["--min-mac", str(self.min_mac)]
        return options

    @property
    def converted(self):
        return self.genotypes is None


@dataclass
class FactorSet:
    name: str
    factors: list = None  # None: every factor of the data set, in its order
    interaction: bool = True


@dataclass
class Analysis:
    name: str
    dataset: DataSet
    factor_set: FactorSet
    factors: list  # the factor names, in the order the run reads them
    seed: int
    chains: int
    settings: dict

    @property
    def nb_factors(self):
        return len(self.factors)

    def chain_seeds(self):
        return [chain_seed(self.seed, k) for k in range(1, self.chains + 1)]

    def model_options(self):
        """Options that `check`, `run` and `summarize` share: the factor count and the
        interaction."""
        options = ["--nb-factors", str(self.nb_factors)]
        if self.nb_factors == 2 and not self.factor_set.interaction:
            options.append("--no-interaction")
        return options

    def check_options(self):
        options = self.model_options()
        for key, option, for_check in RUN_OPTIONS:
            if for_check and self.settings.get(key) is not None:
                options += [option, str(self.settings[key])]
        return options

    def run_options(self):
        options = self.model_options()
        for key, option, _ in RUN_OPTIONS:
            if self.settings.get(key) is not None:
                options += [option, str(self.settings[key])]
        options += [str(o) for o in self.settings["options"]]
        return options

    def summarize_options(self):
        options = ["--nb-factors", str(self.nb_factors)]
        if self.nb_factors == 2:
            options.append("--interaction" if self.factor_set.interaction else "--no-interaction")
        return options


@dataclass
class Plan:
    tarvek: str
    checkpoint_minutes: object
    datasets: dict
    analyses: dict
    power: object = None  # a PowerStudy, or None


@dataclass
class PowerStudy:
    """A `tarvek power` study spread over `shards` jobs, whose tables are merged."""
    shards: int
    threads: int
    mem_mb: int
    runtime: int
    options: list  # the design's options, as `tarvek power` takes them

    def calibrate(self):
        return "--calibrate" in self.options


class ConfigText:
    """Finds the line of a key in the config file, for messages."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        if path:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    self.lines = f.read().splitlines()
            except OSError:
                pass

    def line_of(self, keys):
        """The line (from 1) of the key path `keys` (names, and numbers for list items), or
        None when the text does not show it plainly."""
        start, end, indent = 0, len(self.lines), -1
        found = None
        for key in keys:
            hit = None
            item = -1
            for i in range(start, end):
                text = self.lines[i]
                stripped = text.lstrip()
                if not stripped or stripped.startswith("#"):
                    continue
                level = len(text) - len(stripped)
                if level <= indent and i > start:
                    end = i
                    break
                if isinstance(key, int):
                    if stripped.startswith("-") and level > indent:
                        item += 1
                        if item == key:
                            hit = (i, level)
                            break
                elif re.match(r"(-\s+)?['\"]?" + re.escape(str(key)) + r"['\"]?\s*:", stripped):
                    hit = (i, level + (len(stripped) - len(stripped.lstrip("- "))))
                    break
            if hit is None:
                return found
            found = hit[0] + 1
            start, indent = hit[0] + (0 if isinstance(key, int) else 1), hit[1]
            end = len(self.lines)
        return found

    def error(self, keys, problem):
        where = self.path or "the config"
        line = self.line_of(keys)
        if line is not None:
            where += f", line {line}"
        name = ".".join(str(k) for k in keys)
        return PlanError(f"{where}: {name}: {problem}" if name else f"{where}: {problem}")


def resolve(path, folder):
    path = os.path.expanduser(str(path))
    return path if os.path.isabs(path) else os.path.normpath(os.path.join(folder, path))


def factor_key_name(line):
    """The factor name of a factor file's `[name]= values` line, or None for another line. A
    key is the text before the `=`: at least four characters, ending in `]`; the name is what
    follows its last `[`, with each %XX read as the byte it stands for (as `tarvek convert`
    writes names holding `=`, brackets or `%`)."""
    if "=" not in line:
        return None
    key = line.split("=", 1)[0].strip()
    if len(key) < 4 or not key.endswith("]"):
        return None
    name = key[:-1].rsplit("[", 1)[-1].strip()
    return re.sub(rb"%([0-9A-Fa-f]{2})", lambda m: bytes([int(m.group(1), 16)]),
                  name.encode("utf-8", "surrogateescape")).decode("utf-8", "replace")


def factor_file_names(path):
    """The factor names of a factor file (one `[name]=` line per factor), in order."""
    with open(path, encoding="utf-8", errors="replace", newline="") as f:
        lines = re.split(r"\r\n|\r|\n", f.read())
    return [n for n in map(factor_key_name, lines) if n is not None]


def environment_names(path):
    """The factor columns of an environment table, as its header names them."""
    with open(path, encoding="utf-8-sig", errors="replace") as f:
        for line in f:
            if line.strip():
                break
        else:
            return []
    delimiter = "\t" if "\t" in line else ","
    header = next(csv.reader(io.StringIO(line), delimiter=delimiter))
    return [name.strip() for name in header[1:]]


def check_count(text, keys, value, lowest, highest=None):
    if isinstance(value, bool) or not isinstance(value, int):
        raise text.error(keys, f"expected a whole number, not {value!r}")
    if value < lowest or (highest is not None and value > highest):
        bound = f"from {lowest} to {highest}" if highest is not None else f"at least {lowest}"
        raise text.error(keys, f"expected a whole number {bound}, not {value}")
    return value


# The keys of a data set that name files.
FILE_KEYS = ("genotypes", "factors", "vcf", "popmap", "genepop", "structure", "environment")


def read_dataset(text, name, entry, folder):
    keys = ["datasets", name]
    if not isinstance(entry, dict):
        raise text.error(keys, "expected the files of the data set (genotypes and factors, or vcf, "
                         "popmap and environment)")
    known = {"genotypes", "factors", "vcf", "popmap", "genepop", "structure", "environment",
             "factors_columns", "convert_options", "min_maf", "min_mac"}
    for key in entry:
        if key not in known:
            raise text.error(keys + [key], "unknown key (known: " + ", ".join(sorted(known)) + ")")
    ds = DataSet(name)
    for key in FILE_KEYS:
        if entry.get(key) is not None:
            setattr(ds, key, resolve(entry[key], folder))
    sources = [key for key in ("vcf", "genepop", "structure") if getattr(ds, key)]
    if ds.genotypes is not None:
        if sources or ds.environment:
            raise text.error(keys, "give either genotypes and factors, or vcf (or genepop or "
                             "structure) with popmap and environment, not both")
    elif sources:
        if len(sources) > 1:
            raise text.error(keys, "give one of vcf, genepop and structure, not " +
                             " and ".join(sources))
        if ds.vcf and ds.popmap is None:
            raise text.error(keys, "a vcf needs a popmap")
        if ds.structure and ds.popmap is not None:
            raise text.error(keys + ["popmap"], "a structure file gives each individual's "
                             "population in its second column: it takes no popmap")
        if ds.factors is not None:
            raise text.error(keys + ["factors"], "a converted data set takes its factors from "
                             "its environment table")
    else:
        raise text.error(keys, "give genotypes and factors, or vcf, popmap and environment")
    for key in ("min_maf", "min_mac"):
        value = entry.get(key)
        if value is None:
            continue
        if ds.genotypes is not None:
            raise text.error(keys + [key], "filters a converted data set (vcf, genepop or "
                             "structure), not a genotype file")
        if key == "min_mac":
            ds.min_mac = check_count(text, keys + [key], value, 0)
        elif (isinstance(value, bool) or not isinstance(value, (int, float))
              or not 0 <= value <= 0.5):
            raise text.error(keys + [key], f"expected a number from 0 to 0.5, not {value!r}")
        else:
            ds.min_maf = value
    columns = entry.get("factors_columns")
    if columns is not None:
        if isinstance(columns, str):
            columns = [c.strip() for c in columns.split(",")]
        if ds.environment is None:
            raise text.error(keys + ["factors_columns"], "needs an environment table")
        ds.factors_columns = [str(c) for c in columns]
    ds.convert_options = [str(o) for o in entry.get("convert_options") or []]
    for key in FILE_KEYS:
        path = getattr(ds, key)
        if path is not None and not os.path.isfile(path):
            raise text.error(keys + [key], f"no such file: {path}")
    if ds.factors is not None:
        ds.factor_names = factor_file_names(ds.factors)
    elif ds.environment is not None:
        ds.factor_names = ds.factors_columns or environment_names(ds.environment)
    return ds


def read_factor_set(text, name, entry):
    keys = ["factor_sets", name]
    entry = entry if entry is not None else {}
    if not isinstance(entry, dict):
        raise text.error(keys, "expected factors (a list of names) and interaction (true or false)")
    for key in entry:
        if key not in ("factors", "interaction"):
            raise text.error(keys + [key], "unknown key (known: factors, interaction)")
    factors = entry.get("factors")
    if isinstance(factors, str):
        factors = [f.strip() for f in factors.split(",") if f.strip()]
    if factors is not None:
        factors = [str(f) for f in factors]
        if len(set(factors)) != len(factors):
            raise text.error(keys + ["factors"], "a factor named twice")
    interaction = entry.get("interaction", True)
    if not isinstance(interaction, bool):
        raise text.error(keys + ["interaction"], f"expected true or false, not {interaction!r}")
    return FactorSet(name, factors, interaction)


def read_settings(text, keys, entry, base):
    settings = dict(base)
    if entry is None:
        return settings
    if not isinstance(entry, dict):
        raise text.error(keys, "expected the run settings (sample_size, interval, ...)")
    for key, value in entry.items():
        if key not in RUN_KEYS:
            known = ", ".join(sorted(RUN_KEYS))
            raise text.error(keys + [key], f"unknown key (known: {known})")
        if key in ("threads", "mem_mb", "runtime"):
            check_count(text, keys + [key], value, 1)
        elif key == "options":
            if isinstance(value, str) or not isinstance(value, list):
                raise text.error(keys + [key], "expected a list of options, such as [--no-rj]")
        elif key == "precision":
            if value not in ("extended", "double"):
                raise text.error(keys + [key], f"expected extended or double, not {value!r}")
        elif value is not None:
            check_count(text, keys + [key], value, 0)
        settings[key] = value
    return settings


def safe_name(text, keys, name):
    if not re.fullmatch(r"[A-Za-z0-9][A-Za-z0-9_.+-]*", str(name)):
        raise text.error(keys, "a name may hold letters, digits and _ . + - (starting with a "
                         "letter or digit)")
    return str(name)


def duplicate_key_problem(path):
    """A message naming the first key given twice in one section of the YAML file at `path`
    (YAML readers keep the last and drop the first silently), or None."""
    try:
        import yaml
    except ImportError:  # Snakemake reads its configs with PyYAML: it is there with it
        return None

    class Duplicate(Exception):
        pass

    def checked_mapping(loader, node, deep=False):
        seen = {}
        for key_node, _ in node.value:
            key = loader.construct_object(key_node, deep=deep)
            line = key_node.start_mark.line + 1
            if isinstance(key, (str, int, float, bool)) and key in seen:
                raise Duplicate(f"{path}, line {line}: {key} is given twice in the same "
                                f"section (first on line {seen[key]}); YAML would keep only "
                                "this one, and lose the first")
            seen.setdefault(key, line)
        return yaml.SafeLoader.construct_mapping(loader, node, deep)

    class Loader(yaml.SafeLoader):
        pass

    Loader.add_constructor(yaml.resolver.BaseResolver.DEFAULT_MAPPING_TAG, checked_mapping)
    try:
        with open(path, encoding="utf-8") as f:
            yaml.load(f, Loader=Loader)
    except Duplicate as e:
        return str(e)
    except (OSError, yaml.YAMLError, UnicodeDecodeError):
        return None  # Snakemake has read it already, and says what is wrong with it
    return None


def program_path(program, folder):
    """The path of the program named `program` ("tarvek", or a path). A relative path is
    taken from `folder` (the config file's), else from the folder Snakemake was started in
    (the shell's PWD: `--directory` moves Snakemake elsewhere), so that both a config's own
    `tarvek: ../build/src/cli/tarvek` and `--config tarvek=build/src/cli/tarvek` typed in
    the repository work. None when there is no such program."""
    if "/" not in program:
        return shutil.which(program)
    candidates = [resolve(program, folder)]
    started_in = os.environ.get("PWD")
    if started_in and os.path.isdir(started_in) and not os.path.isabs(program):
        candidates.append(resolve(program, started_in))
    for candidate in candidates:
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return None


def read_plan(config, config_path=None, basedir=None):
    """The plan of a config (a dict as Snakemake reads it). Relative paths are taken from
    the folder of `config_path`, else from `basedir`."""
    text = ConfigText(config_path)
    if config_path:
        problem = duplicate_key_problem(config_path)
        if problem:
            raise PlanError(problem)
    folder = os.path.dirname(os.path.abspath(config_path)) if config_path else (basedir or ".")
    known = {"tarvek", "seed", "chains", "checkpoint_minutes", "run", "datasets", "factor_sets",
             "analyses", "power"}
    for key in config:
        if key not in known:
            raise text.error([key], "unknown key (known: " + ", ".join(sorted(known)) + ")")

    program = str(config.get("tarvek") or "tarvek")
    tarvek = program_path(program, folder)
    if tarvek is None and "/" in program:
        raise text.error(["tarvek"], f"not an executable program: {program} (neither from "
                         f"{folder} nor from the folder Snakemake was started in)")
    if tarvek is None:
        raise text.error(["tarvek"], f"{program} is not on the PATH (set tarvek to the "
                         "program's path)")

    minutes = config.get("checkpoint_minutes", 10)
    if minutes is not None:
        check_count(text, ["checkpoint_minutes"], minutes, 1)

    settings = read_settings(text, ["run"], config.get("run"), RUN_DEFAULTS)
    power = read_power(text, config.get("power"))
    if power is not None and config.get("datasets") is None:
        return Plan(tarvek, minutes, {}, {}, power)

    entries = config.get("datasets")
    if not isinstance(entries, dict) or not entries:
        raise text.error(["datasets"], "expected at least one data set")
    datasets = {safe_name(text, ["datasets", n], n): read_dataset(text, str(n), e, folder)
                for n, e in entries.items()}

    entries = config.get("factor_sets")
    if entries is None:
        entries = {"all": {}}
    if not isinstance(entries, dict) or not entries:
        raise text.error(["factor_sets"], "expected at least one factor set")
    factor_sets = {safe_name(text, ["factor_sets", n], n): read_factor_set(text, str(n), e)
                   for n, e in entries.items()}

    seed = config.get("seed")
    chains = config.get("chains", 1)
    check_count(text, ["chains"], chains, 1)
    if seed is not None:
        check_count(text, ["seed"], seed, 0, SEED_RANGE - 1)

    listed = config.get("analyses")
    if listed is None:
        listed = [{"dataset": d, "factor_set": f} for d in datasets for f in factor_sets]
    elif not isinstance(listed, list) or not listed:
        raise text.error(["analyses"], "expected a list of analyses (dataset, factor_set, ...)")

    analyses = {}
    for index, entry in enumerate(listed):
        keys = ["analyses", index]
        if not isinstance(entry, dict):
            raise text.error(keys, "expected dataset, factor_set and optionally name, seed, "
                             "chains and run")
        for key in entry:
            if key not in ("name", "dataset", "factor_set", "seed", "chains", "run"):
                raise text.error(keys + [key], "unknown key (known: chains, dataset, "
                                 "factor_set, name, run, seed)")
        ds = datasets.get(str(entry.get("dataset")))
        if ds is None:
            raise text.error(keys + ["dataset"], f"no data set named {entry.get('dataset')!r}")
        only = next(iter(factor_sets)) if len(factor_sets) == 1 else None
        fs_name = entry.get("factor_set", only)
        fs = factor_sets.get(str(fs_name))
        if fs is None:
            raise text.error(keys + ["factor_set"], f"no factor set named {fs_name!r}")
        name = safe_name(text, keys + ["name"], entry.get("name", f"{ds.name}-{fs.name}"))
        if name in analyses:
            raise text.error(keys, f"a second analysis named {name} (give it a name)")
        if name == "analyses":
            raise text.error(keys, "the name analyses is taken by summary/analyses.tsv")
        factors = fs.factors if fs.factors is not None else list(ds.factor_names)
        for f in factors:
            if f not in ds.factor_names:
                where = ["factor_sets", fs.name, "factors"]
                have = ", ".join(ds.factor_names) or "none"
                raise text.error(where, f"data set {ds.name} has no factor {f} (it has: {have})")
        if len(factors) > 30:
            raise text.error(["factor_sets", fs.name], "at most 30 factors")
        a_seed = entry.get("seed", seed)
        if a_seed is None:
            raise text.error(keys, "no seed: give seed here or at the top of the config, so "
                             "that the chains can be repeated")
        check_count(text, keys + ["seed"], a_seed, 0, SEED_RANGE - 1)
        a_chains = check_count(text, keys + ["chains"], entry.get("chains", chains), 1)
        a_settings = read_settings(text, keys + ["run"], entry.get("run"), settings)
        analyses[name] = Analysis(name, ds, fs, factors, a_seed, a_chains, a_settings)
    return Plan(tarvek, minutes, datasets, analyses, power)


POWER_DEFAULTS = {"shards": 4, "threads": 1, "mem_mb": 1000, "runtime": 120, "options": []}
# Options the workflow sets itself for each job.
POWER_OWN_OPTIONS = ("--shard", "--merge", "--prefix", "--outdir", "--threads", "--only",
                     "--keep-files", "--quiet")


def read_power(text, entry):
    """The power study of the config's `power:` section, or None without one."""
    if entry is None:
        return None
    if not isinstance(entry, dict):
        raise text.error(["power"], "expected shards, threads, mem_mb, runtime and options")
    values = dict(POWER_DEFAULTS)
    for key, value in entry.items():
        if key not in POWER_DEFAULTS:
            known = ", ".join(sorted(POWER_DEFAULTS))
            raise text.error(["power", key], f"unknown key (known: {known})")
        if key == "options":
            if not isinstance(value, list):
                raise text.error(["power", key], "expected a list of `tarvek power` options")
            value = [str(v) for v in value]
            for v in value:
                if v.split("=")[0] in POWER_OWN_OPTIONS:
                    raise text.error(["power", key], f"{v} is set by the workflow itself")
        else:
            check_count(text, ["power", key], value, 1)
        values[key] = value
    return PowerStudy(**values)


def select_factors(source, names, target):
    """Writes to `target` the factor lines of `source` named `names`, in that order."""
    with open(source, encoding="utf-8", errors="replace", newline="") as f:
        lines = re.split(r"\r\n|\r|\n", f.read())
    by_name = {}
    for line in lines:
        name = factor_key_name(line)
        if name is not None:
            by_name.setdefault(name, line)
    missing = [n for n in names if n not in by_name]
    if missing:
        have = ", ".join(by_name) or "none"
        raise PlanError(f"{source}: no factor line [{missing[0]}]= (the file has: {have})")
    with open(target, "w", encoding="utf-8") as f:
        for n in names:
            f.write(by_name[n] + "\n")


# The table of all analyses.

def read_summary(path):
    """The rows of a `tarvek summarize --format tsv` table, as dicts."""
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))
    if rows and not {"kind", "name", "probability", "rhat"} <= set(rows[0]):
        raise PlanError(f"{path}, line 1: not a summary table (no kind, name, probability and "
                        "rhat columns)")
    return rows


def number(text):
    if text in (None, "", "NA"):
        return None
    if text in ("Inf", "-Inf"):
        return math.inf if text == "Inf" else -math.inf
    return float(text)


def term_order(name):
    """alpha_1, alpha_2, ..., alpha_10, then a_inter."""
    m = re.fullmatch(r"alpha_(\d+)", name)
    return (0, int(m.group(1)), "") if m else (1, 0, name)


def analysis_row(rows):
    """Model probabilities, inclusion probabilities, draws and the largest R-hat of one
    analysis's summary rows."""
    models, inclusions = {}, {}
    rhat, rhat_of, draws = None, "NA", None
    for row in rows:
        if row["kind"] == "model":
            models[row["name"]] = row["probability"]
        elif row["kind"] == "inclusion":
            inclusions[row["name"]] = row["probability"]
        elif row["kind"] == "parameter" and row["name"] == "a0":
            draws = row.get("draws")
        value = number(row["rhat"])
        if value is not None and not math.isnan(value) and (rhat is None or value > rhat):
            rhat = value
            rhat_of = ("inclusion_" if row["kind"] == "inclusion" else "") + row["name"]
    return models, inclusions, draws, rhat, rhat_of


def format_rhat(value):
    if value is None:
        return "NA"
    if math.isinf(value):
        return "Inf"
    return repr(value) if value != int(value) else str(value)


def write_analyses_table(analyses, summaries, target):
    """One row per analysis: its name, data set, factor set, factors, chains, draws, the
    probability of every model any analysis visited (0 when this one never did), each
    term's inclusion probability (NA when the term is not in its model space) and the
    largest R-hat with the quantity it belongs to. `analyses` are Analysis records,
    `summaries` the paths of their summary tables."""
    rows = []
    all_models, all_terms = set(), set()
    for analysis, path in zip(analyses, summaries):
        models, inclusions, draws, rhat, rhat_of = analysis_row(read_summary(path))
        all_models |= set(models)
        all_terms |= set(inclusions)
        rows.append((analysis, models, inclusions, draws, rhat, rhat_of))
    model_columns = sorted(all_models, key=lambda n: int(n.rsplit("_", 1)[-1]))
    term_columns = sorted(all_terms, key=term_order)
    header = (["analysis", "dataset", "factor_set", "factors", "chains", "draws"] + model_columns
              + ["inclusion_" + t for t in term_columns] + ["max_rhat", "max_rhat_of"])
    with open(target, "w", encoding="utf-8") as f:
        f.write("\t".join(header) + "\n")
        for analysis, models, inclusions, draws, rhat, rhat_of in rows:
            cells = [analysis.name, analysis.dataset.name, analysis.factor_set.name,
                     ",".join(analysis.factors) or "none", str(analysis.chains), draws or "NA"]
            cells += [models.get(m, "0") for m in model_columns]
            cells += [inclusions.get(t, "NA") for t in term_columns]
            cells += [format_rhat(rhat), rhat_of]
            # Factor names may hold any character of a table's header but tabs and line
            # ends, which would break the table's rows.
            f.write("\t".join(re.sub(r"[\t\r\n]", " ", c) for c in cells) + "\n")
