# Writes this folder's SciPy files, once, with SciPy's own mmwrite: for each
# NAME.mtx, NAME.dat is the matrix meant, written by README's recipe from what
# SciPy's mmread reads back (mmwrite keeps 16 digits of each value, not
# always all of a double). A NAME beginning with lower_ is converted with
# --lower.
#   python3 write_with_scipy.py
import numpy as np
import scipy.io as sio
import scipy.sparse as sp


def write_matrix_file(A, name="filematr.dat"):
    L = sp.tril(A, -1, format="csr")
    L.sort_indices()
    with open(name, "w") as f:
        f.write(f"{A.shape[0]}\n")
        f.write(" ".join(repr(float(v)) for v in A.diagonal()) + "\n")
        f.write(" ".join(str(s) for s in L.indptr) + "\n")
        for v, j in zip(L.data, L.indices + 1):
            f.write(f"{float(v)!r} {j}\n")


def both(name, A, **options):
    sio.mmwrite(name + ".mtx", A, **options)
    write_matrix_file(sp.csr_matrix(sio.mmread(name + ".mtx")), name + ".dat")


rng = np.random.default_rng(26)
R = sp.random(30, 30, density=0.12, random_state=rng, format="csr")
R.data = rng.standard_normal(R.nnz) * 10.0 ** rng.integers(-20, 20, R.nnz)
S = (R + R.T + sp.diags(rng.standard_normal(30))).tocsr()
both("scipy_symmetric", S)
both("scipy_general", S, symmetry="general")
both("scipy_pattern", (S != 0).astype(np.int64), field="pattern")
I = sp.random(30, 30, density=0.1, random_state=rng, format="csr")
I.data = rng.integers(-10**12, 10**12, I.nnz).astype(np.float64)
both("scipy_integer", (I + I.T).astype(np.int64))
D = np.round(rng.standard_normal((8, 8)), 3)
both("scipy_array", D + D.T)
both("lower_scipy_array_general", np.round(rng.standard_normal((6, 6)), 2))
# Stored zeros on the diagonal and on both sides of it, kept as given.
Z = sp.coo_matrix(([0.0, 0.0, 0.0, 1.5, 1.5, 2.0, 0.0], ([0, 2, 1, 3, 1, 3, 4], [0, 1, 2, 1, 3, 3, 4])),
                  shape=(5, 5))
both("scipy_explicit_zeros", Z)
both("lower_scipy_general", R + sp.eye(30))
