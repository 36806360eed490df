# Writes this folder's files, once, with SciPy: each NAME.dat is a matrix
# file written with the mistake its NAME begins with, as a converter built on
# SciPy's arrays makes it, and NAME.meant the matrix meant, written by
# README's recipe.
#   python3 write_with_scipy.py
import numpy as np
import scipy.sparse as sp

rng = np.random.default_rng(25)
R = sp.random(24, 24, density=0.2, random_state=rng, format="csr")
R.data = np.round(rng.standard_normal(R.nnz) * 100.0, 4)
A = (R + R.T).tocsr()
A.setdiag(np.round(rng.uniform(1.0, 50.0, 24), 3))
A.eliminate_zeros()
n = A.shape[0]
L = sp.tril(A, -1, format="csr")
L.sort_indices()


def numbers(values):
    return " ".join(repr(float(v)) for v in values)


def write(name, starts, pairs, diagonal=True, count=True, header=None):
    with open(name, "w") as f:
        f.write(header or f"{n}\n")
        if diagonal:
            f.write(numbers(A.diagonal()) + "\n")
        f.write(" ".join(str(s) for s in (starts if count else starts[:-1])) + "\n")
        for v, j in pairs:
            f.write(f"{float(v)!r} {j}\n")


def rows(M, first=1):
    M = sp.csr_matrix(M)
    M.sort_indices()
    return M.indptr, list(zip(M.data, M.indices + first))


def both(name, **mistake):
    write(name + ".dat", **mistake)
    write(name + ".meant", *rows(L))


starts, pairs = rows(L)
both("columns_from_zero_scipy_indices", starts=starts, pairs=rows(L, first=0)[1])
both("row_starts_from_one_fortran", starts=starts + 1, pairs=pairs)
both("upper_triangle_triu", starts=rows(sp.triu(A, 1))[0], pairs=rows(sp.triu(A, 1))[1])
# The lower triangle's column-compressed arrays, taken for rows.
C = L.tocsc()
C.sort_indices()
both("upper_triangle_csc_arrays", starts=C.indptr, pairs=list(zip(C.data, C.indices + 1)))
F = A - sp.diags(A.diagonal())
F.eliminate_zeros()
both("both_triangles_full_matrix", starts=rows(F)[0], pairs=rows(F)[1])
both("diagonal_among_entries_tril", starts=rows(sp.tril(A, 0))[0],
     pairs=rows(sp.tril(A, 0))[1])
both("no_diagonal_section", starts=starts, pairs=pairs, diagonal=False)
both("no_entry_count", starts=starts, pairs=pairs, count=False)
both("count_after_order_n_nnz", starts=starts, pairs=pairs, header=f"{n} {L.nnz}\n")
