# Samples Tarvek's model (no reversible jump, no interaction) with Stan's NUTS
# and prints, on one line, the warm-up and sampling wall seconds, the smallest
# bulk ESS over a0, every alpha, sigma2 and every F with that parameter's name;
# writes every parameter's mean, sd and bulk ESS to OUT (tsv, the columns of
# `tarvek summarize --format tsv` that the comparison uses). Called by
# bench/compare-nuts.
#
# usage: Rscript bench/compare-nuts.R GENOTYPES FACTORS NB_FACTORS OUT
#            ITER WARMUP CHAINS SEED CACHE_DIR
suppressPackageStartupMessages(library(rstan))

args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 9) stop("usage: compare-nuts.R GENOTYPES FACTORS NB_FACTORS OUT ITER WARMUP CHAINS SEED CACHE_DIR")
genotypes <- args[1]
factors <- args[2]
nb_factors <- as.integer(args[3])
out <- args[4]
iter <- as.integer(args[5])
warmup <- as.integer(args[6])
chains <- as.integer(args[7])
seed <- as.integer(args[8])
cache <- args[9]

# Lines without their CR (the files may have LF, CR LF or CR line ends).
read_text_lines <- function(path) {
    text <- readChar(path, file.size(path), useBytes = TRUE)
    strsplit(gsub("\r\n?", "\n", text), "\n", fixed = TRUE)[[1]]
}

value_of <- function(line) sub("^[^=]*=", "", line)

# The genotype file: counts[[j]][[i]] holds n and the K counts of locus i in population j.
read_genotypes <- function(path) {
    lines <- read_text_lines(path)
    key <- function(tag) as.integer(value_of(lines[grep(paste0("\\[", tag, "\\]="), lines)[1]]))
    nb_loci <- key("loci")
    nb_pop <- key("populations")
    counts <- vector("list", nb_pop)
    for (at in grep("\\[pop\\]=", lines)) {
        j <- as.integer(value_of(lines[at]))
        rows <- lapply(strsplit(trimws(lines[at + seq_len(nb_loci)]), "[ \t]+"), as.integer)
        counts[[j]] <- lapply(rows, function(r) list(n = r[2], x = r[-(1:3)]))
    }
    list(nb_loci = nb_loci, nb_pop = nb_pop, counts = counts)
}

# The first nb_factors factor lines, each normalised to mean 0 and variance 1
# (divisor: the number of populations), as Tarvek does.
read_factors <- function(path, nb_factors, nb_pop) {
    lines <- read_text_lines(path)
    lines <- lines[grepl("^[^=]*\\]=", lines)][seq_len(nb_factors)]
    x <- matrix(0, nb_pop, nb_factors)
    for (k in seq_len(nb_factors)) {
        v <- as.numeric(strsplit(trimws(value_of(lines[k])), "[ \t]+")[[1]])[seq_len(nb_pop)]
        m <- mean(v)
        x[, k] <- (v - m) / sqrt(sum((v - m)^2) / nb_pop)
    }
    x
}

stan_data <- function(g, x) {
    nb_alleles <- vapply(g$counts[[1]], function(l) length(l$x), integer(1))
    first_slot <- c(0L, cumsum(nb_alleles))[seq_len(g$nb_loci)]
    pairs <- data.frame(pop = integer(0), n = integer(0))
    count <- numeric(0)
    count_pop <- integer(0)
    count_slot <- integer(0)
    for (j in seq_len(g$nb_pop)) {
        n <- vapply(g$counts[[j]], function(l) l$n, integer(1))
        # A population without any call at a locus (n = 0) adds nothing, as in
        # Tarvek: no population term and no allele count.
        pairs <- rbind(pairs, data.frame(pop = rep(j, sum(n > 0)), n = n[n > 0]))
        all <- unlist(lapply(g$counts[[j]], function(l) l$x))
        slot <- seq_along(all)
        keep <- all > 0
        count <- c(count, all[keep])
        count_pop <- c(count_pop, rep(j, sum(keep)))
        count_slot <- c(count_slot, slot[keep])
    }
    groups <- aggregate(list(weight = rep(1, nrow(pairs))), by = pairs, FUN = sum)
    list(nb_pop = g$nb_pop, nb_loci = g$nb_loci, nb_factors = ncol(x), x = x,
         nb_alleles = nb_alleles,
         nb_groups = nrow(groups), group_pop = groups$pop, group_n = as.numeric(groups$n),
         group_weight = as.numeric(groups$weight),
         nb_counts = length(count), count = count, count_pop = count_pop, count_slot = count_slot)
}

# The compiled model is kept in CACHE_DIR (rstan writes its .rds beside the .stan file).
compiled_model <- function(cache) {
    dir.create(cache, showWarnings = FALSE, recursive = TRUE)
    here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
    source_file <- file.path(here, "compare-nuts.stan")
    cached <- file.path(cache, "compare-nuts.stan")
    if (!file.exists(cached) || !identical(readLines(cached), readLines(source_file)))
        file.copy(source_file, cached, overwrite = TRUE)
    rstan_options(auto_write = TRUE)
    # Debian's r-cran-bh has no include folder of its own: Boost is in /usr/include.
    boost <- system.file("include", package = "BH")
    stan_model(cached, boost_lib = if (nzchar(boost)) boost else "/usr/include")
}

g <- read_genotypes(genotypes)
data <- stan_data(g, read_factors(factors, nb_factors, g$nb_pop))
model <- compiled_model(cache)

names_kept <- c("a0", if (nb_factors > 0) paste0("alpha[", seq_len(nb_factors), "]"), "sigma2",
                paste0("F[", seq_len(g$nb_pop), "]"))
start <- Sys.time()
fit <- sampling(model, data = data, iter = iter, warmup = warmup, chains = chains,
                cores = chains, seed = seed, refresh = 0, pars = c("a0", "alpha", "sigma2", "F"))
wall <- as.numeric(difftime(Sys.time(), start, units = "secs"))
elapsed <- get_elapsed_time(fit)  # per chain; the chains ran side by side
draws <- as.array(fit, pars = names_kept)
stats <- monitor(draws, warmup = 0, print = FALSE)
table <- data.frame(name = sub("\\[(\\d+)\\]", "_\\1", names_kept),
                    mean = stats[names_kept, "mean"], sd = stats[names_kept, "sd"],
                    ess = stats[names_kept, "Bulk_ESS"])
write.table(table, out, sep = "\t", quote = FALSE, row.names = FALSE)
worst <- which.min(table$ess)
divergent <- sum(get_divergent_iterations(fit))
cat(sprintf("%.2f %.2f %.2f %.1f %s %d\n", wall, max(elapsed[, "warmup"]), max(elapsed[, "sample"]),
            table$ess[worst], table$name[worst], divergent))
