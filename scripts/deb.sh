#!/usr/bin/env bash
# Builds the Debian package with Debian's own tools and checks it with lintian. dpkg-buildpackage
# writes the package beside the tree it builds, so it builds a copy of the source tree in
# BUILD_DIR/deb, where the package then lands.
# Usage: deb.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build}")/deb
version=$(dpkg-parsechangelog -S Version)
deb=$out/pictaria_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
tree=$out/pictaria-$version

rm -rf "$out"
mkdir -p "$tree"
# The files git knows and new ones it does not ignore: no build folders, no editor files.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - | tar -xf - -C "$tree"
else
  tar --exclude=./build --exclude='./build-*' -cf - . | tar -xf - -C "$tree"
fi

(cd "$tree" && dpkg-buildpackage -b -us -uc -jauto) >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log"
  echo "dpkg-buildpackage failed; the whole log is $out/build.log"
  exit 1
}
lintian --fail-on error,warning "$deb"
echo "Built $deb"
