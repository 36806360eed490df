#!/bin/sh
# A new user's first steps: in a copy of the source tree, the `run` workflow
# (which builds the program and nothing else), then `cmake --install` into a
# scratch prefix; the installed program must run and the manual page be there.
# Usage: install_after_run.sh CMAKE SOURCE_DIR
set -eu
cmake=$1
source_dir=$2
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The copy leaves out build trees and the repository itself.
mkdir "$scratch/src"
(cd "$source_dir" && tar --exclude=./build --exclude=./out --exclude=./.git -cf - .) |
  (cd "$scratch/src" && tar -xf -)

# The run ends in the viewer; this one ends at once.
mkdir "$scratch/bin"
printf '#!/bin/sh\nexit 0\n' > "$scratch/bin/less"
chmod +x "$scratch/bin/less"

(cd "$scratch/src" && PATH="$scratch/bin:$PATH" "$cmake" --workflow --preset run \
  < /dev/null > "$scratch/run.log" 2>&1) || { cat "$scratch/run.log"; fail "the run workflow failed"; }
prefix=$scratch/prefix
"$cmake" --install "$scratch/src/build/release" --prefix "$prefix" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install failed after the run workflow"; }

[ -x "$prefix/bin/tritable" ] || fail "no bin/tritable installed"
gzip -dc "$prefix/share/man/man1/tritable.1.gz" | cmp -s - "$source_dir/man/tritable.1" ||
  fail "share/man/man1/tritable.1.gz is not the manual page"
for name in copyright changelog.gz; do
  [ -f "$prefix/share/doc/tritable/$name" ] || fail "no share/doc/tritable/$name installed"
done

mkdir "$scratch/work"
cp "$source_dir/examples/filematr.dat" "$scratch/work/"
(cd "$scratch/work" && PATH="$scratch/bin:$PATH" "$prefix/bin/tritable" < /dev/null > /dev/null) ||
  fail "the installed program failed"
cmp -s "$scratch/work/output.txt" "$here/example.table" || fail "the table differs from example.table"
echo "installed from a tree built by the run workflow alone"
