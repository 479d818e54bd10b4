#!/usr/bin/env bash
# Makes the Debian package from a build tree, installs it into a scratch root with dpkg -x and
# runs the installed program on the example drive the package carries: its bulletins must be
# those of the built program on the same drive. Where lintian is at hand, the package must give
# it no error.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cpack -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake" >/dev/null)
dpkg -x "$scratch"/package/mosswick_*.deb "$scratch/root"
installed="$scratch/root/usr/bin/mosswick"
examples="$scratch/root/usr/share/doc/mosswick/examples/drive_c"
test -x "$installed"
test -f "$scratch/root/usr/share/man/man1/mosswick.1.gz"
for document in README.md.gz copyright changelog.Debian.gz; do
  test -f "$scratch/root/usr/share/doc/mosswick/$document"
done
# The licence, machine-readable; the libraries with their least versions, as dpkg-shlibdeps
# reads them off the program; a Debian revision after the program's own version.
grep -q '^License: Expat' "$scratch/root/usr/share/doc/mosswick/copyright"
dpkg-deb -f "$scratch"/package/mosswick_*.deb Depends | grep -q 'libc6 (>= '
# The version grows with every commit: the Debian revision and the count of commits, which
# orders after the package of the commit before; --version names it and the commit.
version=$(dpkg-deb -f "$scratch"/package/mosswick_*.deb Version)
echo "$version" | grep -qx '[0-9.a-z]*-[0-9]*+[0-9]*'
commits=${version##*+}
dpkg --compare-versions "$version" gt "${version%+*}+$((commits - 1))"
dpkg --compare-versions "$version" gt "${version%+*}"
test -z "$(find "$scratch/root" -name .keep)"
if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$scratch"/package/mosswick_*.deb \
    >"$scratch/lintian" 2>&1 || { cat "$scratch/lintian" >&2; exit 1; }
  # Built with the distribution's hardening.
  if grep -E 'hardening-no-(bindnow|fortify-functions|relro|pie)' "$scratch/lintian" >&2; then
    exit 1
  fi
fi
test -f "$examples/SF/WORK/CALLERS.LOG"
cp -r "$examples" "$scratch/by-package"
cp -r "$examples" "$scratch/by-build"
MOSSWICK_DRIVE_C="$scratch/by-package" "$installed" </dev/null >/dev/null 2>&1
MOSSWICK_DRIVE_C="$scratch/by-build" "$build/mosswick" </dev/null >/dev/null 2>&1
for file in SF/DISPLAY/BULLET1.BBS SF/DISPLAY/BULLET1.CLR SF/WORK/MOSSWICK.CFG; do
  cmp "$scratch/by-package/$file" "$scratch/by-build/$file"
done
"$installed" --version | grep -qx "mosswick [0-9.a-z]* ($version, [0-9a-f]*)"
echo "the package installs and runs"
