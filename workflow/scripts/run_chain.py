"""One chain of an analysis, as a Snakemake job (rule chain of the Snakefile).

When <outdir><prefix>.ckpt exists (a run stopped by the scheduler's SIGTERM, a wall time, a
Ctrl-C leaves one) the job resumes it with `tarvek resume`; else it starts the chain afresh
with `tarvek run ... --force`, checkpointing every `checkpoint_minutes` when the program
offers --checkpoint-every. A completed run deletes its checkpoint. SIGTERM and SIGINT sent to
the job are passed on to the program, which stops after the iteration in progress and
keeps whole rows. The job ends with the program's exit code; on success it writes the
marker file (its output) with the seed and the command.
"""

import os
import shlex
import signal
import subprocess
import sys


def offers(tarvek, command, option):
    """Whether `tarvek COMMAND --help` lists `option`."""
    try:
        help_text = subprocess.run([tarvek, command, "--help"], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   text=True, check=False).stdout
    except OSError:
        return False
    return option in help_text


def main():
    p = snakemake.params
    tarvek = p.tarvek
    outdir, prefix = p.outdir, p.prefix
    checkpoint = os.path.join(outdir, prefix + ".ckpt")
    results = os.path.join(outdir, prefix + ".fst")
    threads = str(snakemake.threads)

    if os.path.exists(checkpoint):
        how = "resumed from " + checkpoint
        command = [tarvek, "resume", checkpoint, "--threads", threads]
        if p.checkpoint_minutes is not None:
            command += ["--checkpoint-every", str(p.checkpoint_minutes)]
    else:
        how = "started afresh"
        command = ([tarvek, "run"] + [str(o) for o in p.options]
                   + ["--seed", str(p.seed), "--threads", threads,
                      "--outdir", outdir, "--prefix", prefix, "--force"])
        if p.checkpoint_minutes is not None and offers(tarvek, "run", "--checkpoint-every"):
            command += ["--checkpoint-every", str(p.checkpoint_minutes)]

    env = dict(os.environ, OMP_NUM_THREADS=threads)
    os.makedirs(outdir, exist_ok=True)
    with open(snakemake.log[0], "a", encoding="utf-8") as log:
        log.write(f"chain {prefix} ({how}), seed {p.seed}\n$ {shlex.join(command)}\n")
        log.flush()
        try:
            child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log,
                                     stderr=subprocess.STDOUT, env=env)
        except OSError as e:
            log.write(f"{tarvek}: {e.strerror}\n")
            print(f"{tarvek}: {e.strerror}", file=sys.stderr)
            return 1

        def pass_on(signum, _frame):
            # The program stops once however often it is told.
            child.send_signal(signum)

        signal.signal(signal.SIGTERM, pass_on)
        signal.signal(signal.SIGINT, pass_on)
        code = child.wait()
        log.write(f"exit code {code}\n")

    if code != 0:
        if os.path.exists(checkpoint):
            stopped = " (stopped: the next start resumes it"
            if command[1] == "resume" and code != 130:
                stopped += f"; delete {checkpoint} to start the chain afresh instead"
            stopped += ")"
        else:
            stopped = ""
        print(f"{snakemake.log[0]}: {prefix} of {outdir} ended with exit code {code}{stopped}",
              file=sys.stderr)
        return code
    if not os.path.isfile(results):
        print(f"{snakemake.log[0]}: the run ended without writing {results}", file=sys.stderr)
        return 1
    with open(snakemake.output[0], "w", encoding="utf-8") as marker:
        marker.write(f"seed: {p.seed}\nresults: {results}\nhow: {how}\n"
                     f"command: {shlex.join(command)}\n")
    return 0


sys.exit(main())
