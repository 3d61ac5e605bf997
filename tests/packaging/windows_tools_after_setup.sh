#!/bin/sh
# make test on a fresh machine: the set-up installs the cross tools and wine,
# and the same make test then builds and tests for Windows too. The suites are
# stubbed; the host's own tools are hidden behind a PATH of a few commands.
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/tree/scripts" "$scratch/tree/mk" "$scratch/bin" "$scratch/installed"
cp "$source_dir/Makefile" "$source_dir/CMakeLists.txt" "$scratch/tree/"
cp "$source_dir/mk/"*.mk "$scratch/tree/mk/"
for tool in sh make awk nproc cat chmod mkdir; do
  ln -s "$(command -v "$tool")" "$scratch/bin/$tool"
done
# The set-up "installs" the tools: they appear on the PATH only now.
cat > "$scratch/tree/scripts/install-deps" <<SETUP
#!/bin/sh
for tool in x86_64-w64-mingw32-g++-posix wine; do
  printf '#!/bin/sh\n' > "$scratch/installed/\$tool"
  chmod +x "$scratch/installed/\$tool"
done
SETUP
chmod +x "$scratch/tree/scripts/install-deps"
cat >> "$scratch/tree/Makefile" <<'STUBS'
windows unit-test asan-test fuzz-smoke windows-test:
	@echo "ran $@"
build:
	@:
STUBS

out=$(cd "$scratch/tree" && PATH="$scratch/installed:$scratch/bin" make -s --no-print-directory test 2>/dev/null)
expected="ran windows
ran unit-test
ran asan-test
ran fuzz-smoke
ran windows-test"
if [ "$out" != "$expected" ]; then
  printf 'make test ran:\n%s\n\nexpected:\n%s\n' "$out" "$expected"
  exit 1
fi
