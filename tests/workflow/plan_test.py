"""The workflow's plan of analyses (workflow/scripts/plan.py): seeds, the config's messages,
the factor selection and the table of all analyses.

    python3 plan_test.py WORKFLOW_SCRIPTS_DIR
"""

import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else "workflow/scripts")
import plan  # noqa: E402

HEADER = ("kind\tname\tlabel\tdraws\tprobability\tbayes_factor\tmean\tsd\thpd_low\thpd_high\t"
          "ess\trhat\n")


def summary_row(kind, name, probability="NA", rhat="NA", draws="100"):
    return f"{kind}\t{name}\tx\t{draws}\t{probability}\tNA\tNA\tNA\tNA\tNA\tNA\t{rhat}\n"


class Folder(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.dir = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        return path


class ChainSeeds(unittest.TestCase):
    def test_chain_k_adds_1000003_per_chain_modulo_2_to_the_32(self):
        cases = [
            (2026, 1, 2026),
            (2026, 2, 1002029),
            (0, 3, 2000006),
            (4294967295, 1, 4294967295),
            (4294967295, 2, 1000002),  # wraps around
            (4294000000, 5, (4294000000 + 4000012) - 2**32),
        ]
        for seed, chain, expected in cases:
            with self.subTest(seed=seed, chain=chain):
                self.assertEqual(plan.chain_seed(seed, chain), expected)


class ConfigMessages(Folder):
    CONFIG = """\
# a comment
seed: 5
run:
  sample_size: 10
datasets:
  lake:
    genotypes: g.txt
    factors: f.txt
factor_sets:
  climate:
    factors: [temperature, rain]
analyses:
  - {dataset: lake, factor_set: climate}
  - dataset: lake
    factor_set: nope
"""

    def test_the_line_of_nested_keys_and_list_items(self):
        text = plan.ConfigText(self.write("c.yaml", self.CONFIG))
        cases = [
            (["seed"], 2),
            (["run", "sample_size"], 4),
            (["datasets", "lake", "factors"], 8),
            (["factor_sets", "climate", "factors"], 11),
            (["analyses", 0], 13),
            (["analyses", 1, "factor_set"], 15),
            (["nothing"], None),
        ]
        for keys, line in cases:
            with self.subTest(keys=keys):
                self.assertEqual(text.line_of(keys), line)

    def test_a_config_that_cannot_run_names_the_file_the_line_and_the_problem(self):
        self.write("g.txt", "")
        self.write("f.txt", "[temperature]= 1 2\n[depth]= 3 4\n")
        path = self.write("c.yaml", self.CONFIG)
        config = {
            "seed": 5,
            "tarvek": sys.executable,
            "datasets": {"lake": {"genotypes": "g.txt", "factors": "f.txt"}},
            "factor_sets": {"climate": {"factors": ["temperature", "rain"]}},
        }
        with self.assertRaises(plan.PlanError) as e:
            plan.read_plan(config, path)
        self.assertEqual(
            str(e.exception),
            f"{path}, line 11: factor_sets.climate.factors: data set lake has no factor rain "
            "(it has: temperature, depth)")

    def test_factor_count_and_interaction_follow_the_factor_set(self):
        self.write("g.txt", "")
        self.write("f.txt", "title\n[tt]= 1 2\n[depth]= 3 4\n[rain]= 5 7\n")
        config = {
            "seed": 5,
            "chains": 3,
            "tarvek": sys.executable,
            "run": {"sample_size": 10, "precision": "double"},
            "datasets": {"lake": {"genotypes": "g.txt", "factors": "f.txt"}},
            "factor_sets": {"all": None, "pair": {"factors": ["rain", "tt"], "interaction": False},
                            "none": {"factors": []}},
        }
        p = plan.read_plan(config, os.path.join(self.dir, "c.yaml"))
        self.assertEqual(list(p.analyses), ["lake-all", "lake-pair", "lake-none"])
        a = p.analyses["lake-pair"]
        self.assertEqual(a.factors, ["rain", "tt"])
        self.assertEqual(a.run_options()[:3], ["--nb-factors", "2", "--no-interaction"])
        self.assertEqual(a.summarize_options(), ["--nb-factors", "2", "--no-interaction"])
        self.assertIn("--precision", a.run_options())
        self.assertNotIn("--precision", a.check_options())
        self.assertEqual(a.chain_seeds(), [5, 1000008, 2000011])
        self.assertEqual(p.analyses["lake-all"].nb_factors, 3)
        self.assertEqual(p.analyses["lake-none"].summarize_options(), ["--nb-factors", "0"])


class ConfigFile(Folder):
    def test_a_key_given_twice_in_one_section_is_refused(self):
        path = self.write("c.yaml", "seed: 1\ndatasets:\n  lake:\n    genotypes: g.txt\n"
                          "  river:\n    genotypes: h.txt\n  lake:\n    genotypes: k.txt\n")
        self.assertEqual(plan.duplicate_key_problem(path),
                         f"{path}, line 7: lake is given twice in the same section (first on "
                         "line 3); YAML would keep only this one, and lose the first")
        same_name_elsewhere = self.write("d.yaml", "a:\n  x: 1\nb:\n  x: 2\n")
        self.assertIsNone(plan.duplicate_key_problem(same_name_elsewhere))

    def test_structure_data_sets_and_the_allele_frequency_filters(self):
        self.write("s.str", "x1 p 1 2\nx1 p 1 1\n")
        self.write("env.csv", "pop,temp\np,1\n")
        self.write("g.txt", "")
        path = os.path.join(self.dir, "c.yaml")

        def dataset(entry):
            config = {"seed": 1, "tarvek": sys.executable, "datasets": {"lake": entry},
                      "factor_sets": {"none": {"factors": []}}}
            return plan.read_plan(config, path).datasets["lake"]

        ds = dataset({"structure": "s.str", "environment": "env.csv", "min_maf": 0.05,
                      "min_mac": 3})
        self.assertEqual(ds.structure, os.path.join(self.dir, "s.str"))
        self.assertEqual(ds.filter_options(), ["--min-maf", "0.05", "--min-mac", "3"])
        self.assertEqual(dataset({"structure": "s.str"}).filter_options(), [])
        refused = [
            ({"structure": "s.str", "genepop": "s.str"}, "not genepop and structure"),
            ({"structure": "s.str", "popmap": "env.csv"}, "it takes no popmap"),
            ({"structure": "s.str", "min_maf": 0.6}, "expected a number from 0 to 0.5, not 0.6"),
            ({"structure": "s.str", "min_maf": True}, "expected a number from 0 to 0.5"),
            ({"structure": "s.str", "min_mac": -1}, "expected a whole number at least 0"),
            ({"genotypes": "g.txt", "factors": "g.txt", "min_mac": 2}, "not a genotype file"),
            ({"structure": "none.str"}, "no such file"),
        ]
        for entry, message in refused:
            with self.subTest(entry=entry):
                with self.assertRaises(plan.PlanError) as e:
                    dataset(entry)
                self.assertIn(message, str(e.exception))

    def test_a_relative_program_is_found_from_the_config_or_from_where_snakemake_started(self):
        os.makedirs(os.path.join(self.dir, "build"))
        program = self.write("build/tarvek", "#!/bin/sh\n")
        os.chmod(program, 0o755)
        config_folder = os.path.join(self.dir, "workflow")
        os.makedirs(config_folder)
        self.assertEqual(plan.program_path("../build/tarvek", config_folder), program)
        saved = os.environ.get("PWD")
        try:
            os.environ["PWD"] = self.dir
            self.assertEqual(plan.program_path("build/tarvek", config_folder), program)
            os.environ["PWD"] = config_folder
            self.assertIsNone(plan.program_path("build/tarvek", config_folder))
        finally:
            if saved is None:
                del os.environ["PWD"]
            else:
                os.environ["PWD"] = saved


class FactorSelection(Folder):
    def test_the_named_lines_in_the_asked_order(self):
        # [x] is too short to be a key; a key's name follows its last [.
        text = "Converted\r\n[aa]= 1 2\r\n[b c]= 3 4\r\n[x]= 0 1\r\n old [dd] = 5 6\r\n"
        source = self.write("f.txt", text)
        target = os.path.join(self.dir, "out.txt")
        plan.select_factors(source, ["dd", "aa"], target)
        with open(target, encoding="utf-8") as f:
            self.assertEqual(f.read(), " old [dd] = 5 6\n[aa]= 1 2\n")

    def test_names_written_by_convert_are_read_back_whole(self):
        # Keys of one letter get a word before them; "=", brackets and "%" are written %XX.
        text = ("Environmental factors converted by tarvek\r\nfactor [x]= 1 2\r\n"
                "[a%3Db %5Bc%5D]= 3 4\r\n[100%25]= 5 6\r\n")
        source = self.write("f.txt", text)
        self.assertEqual(plan.factor_file_names(source), ["x", "a=b [c]", "100%"])
        target = os.path.join(self.dir, "out.txt")
        plan.select_factors(source, ["a=b [c]", "x"], target)
        with open(target, encoding="utf-8") as f:
            self.assertEqual(f.read(), "[a%3Db %5Bc%5D]= 3 4\nfactor [x]= 1 2\n")

    def test_environment_columns_keep_their_header_names(self):
        path = self.write("env.csv", '\ufeffpop,x,"a=b [c]", mean temp \r\nlake,1,2,3\r\n')
        self.assertEqual(plan.environment_names(path), ["x", "a=b [c]", "mean temp"])

    def test_a_missing_factor_names_the_file_and_what_it_has(self):
        source = self.write("f.txt", "[aa]= 1 2\n[x]= 3 4\n")
        with self.assertRaises(plan.PlanError) as e:
            plan.select_factors(source, ["zz"], os.path.join(self.dir, "out.txt"))
        self.assertEqual(str(e.exception), f"{source}: no factor line [zz]= (the file has: aa)")


class AnalysesTable(Folder):
    def test_models_and_terms_of_all_analyses_with_the_largest_rhat(self):
        two = self.write("two.tsv", HEADER
                         + summary_row("model", "model_2", "0.75")
                         + summary_row("model", "model_5", "0.25")
                         + summary_row("inclusion", "alpha_1", "1")
                         + summary_row("inclusion", "alpha_2", "0.25", "1.02")
                         + summary_row("inclusion", "a_inter", "0.25", "NA")
                         + summary_row("parameter", "a0", rhat="1.5", draws="400")
                         + summary_row("parameter", "F_1", rhat="1.01", draws="400"))
        one = self.write("one.tsv", HEADER
                         + summary_row("model", "model_1", "0.5")
                         + summary_row("model", "model_2", "0.5")
                         + summary_row("inclusion", "alpha_1", "0.5")
                         + summary_row("parameter", "a0", draws="200"))
        infinite = self.write("inf.tsv", HEADER
                              + summary_row("model", "model_10", "1")
                              + summary_row("inclusion", "alpha_10", "1")
                              + summary_row("parameter", "a0", rhat="Inf", draws="9"))

        def analysis(name, factors, chains):
            return plan.Analysis(name, plan.DataSet("d"), plan.FactorSet("f"), factors, 1, chains,
                                 {})

        analyses = [analysis("A", ["x", "y"], 2), analysis("B", ["x"], 1),
                    analysis("C", [f"f{i}" for i in range(10)], 2)]
        target = os.path.join(self.dir, "analyses.tsv")
        plan.write_analyses_table(analyses, [two, one, infinite], target)
        with open(target, encoding="utf-8") as f:
            lines = [line.rstrip("\n").split("\t") for line in f]
        self.assertEqual(lines[0], [
            "analysis", "dataset", "factor_set", "factors", "chains", "draws",
            "model_1", "model_2", "model_5", "model_10",
            "inclusion_alpha_1", "inclusion_alpha_2", "inclusion_alpha_10", "inclusion_a_inter",
            "max_rhat", "max_rhat_of"])
        self.assertEqual(lines[1], ["A", "d", "f", "x,y", "2", "400", "0", "0.75", "0.25", "0",
                                    "1", "0.25", "NA", "0.25", "1.5", "a0"])
        self.assertEqual(lines[2], ["B", "d", "f", "x", "1", "200", "0.5", "0.5", "0", "0",
                                    "0.5", "NA", "NA", "NA", "NA", "NA"])
        self.assertEqual(lines[3][-2:], ["Inf", "a0"])
        self.assertEqual(len(lines), 4)


if __name__ == "__main__":
    unittest.main()
