# tests/windows/package/prefix.sh: what the package tests share, sourced by each after its
# arguments are checked: Xvfb, a fresh Wine prefix and home in a work folder removed at the end,
# and the failure count.
# Xvfb for the game's window; the rest does not need it but runs there too.
if [ -z "${PICTARIA_PACKAGE_TEST_X:-}" ]; then
  PICTARIA_PACKAGE_TEST_X=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
# A prefix of its own, and a home of its own, which the prefix's user folders link to. No
# menu entries on the host for the shortcut (winemenubuilder), and no offer to download Wine's
# .NET and HTML engines. WINEPATH is cleared, so that the game finds only the DLLs installed
# beside it.
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
unset WINEPATH
# Nor does the game see the Qt settings of the suite that runs this test (offscreen, say).
for variable in $(compgen -e | grep '^QT_'); do unset "$variable"; done
mkdir -p "$HOME"
cleanup() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failed=0
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }
step() { printf '== %s (%ds)\n' "$*" "$SECONDS"; }
