#!/usr/bin/env bash
# Checks that every package debian/control's Build-Depends names is in scripts/setup.sh's list,
# so that a port to another release changes one list. A name counts as there when the list
# names it or a listed package (installed by the set-up) provides it, as debhelper provides
# debhelper-compat. Of alternatives (a | b) one is enough.
#
# Usage: build_depends_test.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
mapfile -t listed < <("$source_dir/scripts/setup.sh" --list)
provided=$(for p in "${listed[@]}"; do dpkg-query -W -f='${Provides}\n' "$p" 2>/dev/null; done |
  tr ',' '\n' | sed 's/(.*)//; s/ //g' | sort -u)

# The Build-Depends field's entries, one a line, with versions, architectures and build
# profiles taken off and alternatives kept as "a|b".
build_depends() {   # build_depends CONTROL
  awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, ""); print; next }
       on && /^[ \t]/ { print; next }
       { on = 0 }' "$1" |
    tr '\n' ' ' | tr ',' '\n' | sed 's/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/[ \t]//g' | grep -v '^$'
}

# The entries of CONTROL none of whose alternatives the list covers.
uncovered() {   # uncovered CONTROL
  local entry name covered
  while read -r entry; do
    covered=0
    for name in ${entry//|/ }; do
      { printf '%s\n' "${listed[@]}" | grep -qxF "$name" || grep -qxF "$name" <<<"$provided"; } && covered=1
    done
    ((covered)) || echo "$entry"
  done < <(build_depends "$1")
}

passed=0
failed=0
check() {   # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $what"; fi
}

control=$source_dir/debian/control
entries=$(build_depends "$control")
check "Build-Depends read from debian/control ($(tr '\n' ' ' <<<"$entries"))" test "$(wc -l <<<"$entries")" -ge 5
missing=$(uncovered "$control")
check "every Build-Depends is in scripts/setup.sh's list; not: $missing" test -z "$missing"

# A control file with a package the list lacks, among entries it covers in every form the
# field allows: the lacking one alone is found.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/control" <<'CONTROL'
Source: example
Build-Depends: debhelper-compat (= 13), cmake (>= 3.25) [amd64],
 not-a-listed-package-dev (>= 1.0) <!nocheck>,
               no-such-package | qt6-base-dev,
	ninja-build
Standards-Version: 4.6.2

Package: example
Depends: another-unlisted-package
CONTROL
found=$(uncovered "$work/control")
check "a package missing from the list is found, and only it (found: $found)" test "$found" = not-a-listed-package-dev

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
