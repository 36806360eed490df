# The layers: for each folder of the tree's code, the folders whose headers it
# may include, as "folder/file.h", besides its own. One include root, src/,
# serves every library, so the compiler does not stop a wrong-way include:
# the include_layers test (check_includes.cmake) holds every include of src/,
# tests/, fuzz/ and bench/ to this table, and the configure refuses a link
# between the libraries of src/ that the table does not allow.

# The folders of src/, from the top.
set(TRITABLE_FOLDERS app convert check report matrix work platform texts)

set(TRITABLE_MAY_USE_app convert check report matrix work platform texts)
set(TRITABLE_MAY_USE_convert check matrix work platform texts)
set(TRITABLE_MAY_USE_check report matrix work platform texts)
set(TRITABLE_MAY_USE_report matrix work platform texts)
set(TRITABLE_MAY_USE_matrix work platform texts)
set(TRITABLE_MAY_USE_work "")
set(TRITABLE_MAY_USE_platform texts)
set(TRITABLE_MAY_USE_texts "")

# Outside src/: the helpers of tests/support, included as "support/file.h",
# which the fuzz targets link too, so not the run's sequence; the tests; the
# fuzz targets, which link no run's sequence either; the benchmarks (and their
# own helpers, as "bench/file.h"), which build without the tests and so
# without their helpers.
set(TRITABLE_MAY_USE_support convert check report matrix work platform texts)
set(TRITABLE_MAY_USE_tests ${TRITABLE_FOLDERS} support)
set(TRITABLE_MAY_USE_fuzz ${TRITABLE_MAY_USE_support} support)
set(TRITABLE_MAY_USE_bench ${TRITABLE_MAY_USE_support})
