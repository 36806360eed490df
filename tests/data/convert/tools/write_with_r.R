# Writes this folder's R files, once, with the Matrix package's own writeMM:
# for each NAME.mtx, NAME.dat is the matrix meant, written by README's recipe
# from what readMM reads back (writeMM keeps 16 digits of each value). A NAME
# beginning with lower_ is converted with --lower.
#   Rscript write_with_r.R
library(Matrix)

write_matrix_file <- function(A, name = "filematr.dat") {
  A <- as(as(as(A, "dMatrix"), "generalMatrix"), "CsparseMatrix")
  L <- as(tril(A, -1), "RsparseMatrix")
  value <- function(x) sprintf("%.17g", x)
  writeLines(c(nrow(A), paste(value(diag(A)), collapse = " "),
               paste(L@p, collapse = " "), paste(value(L@x), L@j + 1)), name)
}

both <- function(name, A) {
  writeMM(A, paste0(name, ".mtx"))
  write_matrix_file(readMM(paste0(name, ".mtx")), paste0(name, ".dat"))
}

# A sparse matrix of order 25 made by a formula rather than drawn at random,
# so that every run writes the same files: a cell in seven stored, its values
# of many sizes and both signs.
cells <- expand.grid(i = 1:25, j = 1:25)
cells <- cells[(3 * cells$i + 5 * cells$j) %% 7 == 0, ]
R <- sparseMatrix(i = cells$i, j = cells$j,
                  x = sin(25 * cells$i + cells$j) * 10^((cells$i * cells$j) %% 9 - 4),
                  dims = c(25, 25))
S <- forceSymmetric(R + t(R) + Diagonal(25, cos(1:25)), uplo = "L")
both("r_symmetric", S)
both("r_pattern", as(S != 0, "nMatrix"))
both("lower_r_general", R + Diagonal(25))
# Stored zeros, kept: a symmetric matrix built with them.
Z <- sparseMatrix(i = c(1, 3, 4, 4), j = c(1, 2, 2, 4), x = c(0, 2.5, 0, 1),
                  dims = c(4, 4), symmetric = TRUE)
both("r_explicit_zeros", Z)
