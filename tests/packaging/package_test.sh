#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch root (no root needed)
# and plays the installed game from a folder outside the source tree: it must find the assets and
# sounds it was installed with and save under XDG_DATA_HOME. Its manual page documents every
# option; its desktop entry, metainfo and the package itself pass the distribution's validators
# with no error.
#
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=("$tmp"/out/ragflip_*.deb)
[ -f "${deb[0]}" ] || fail "no package in $tmp/out"
dpkg-deb -x "${deb[0]}" "$tmp/root"
echo "package: $(basename "${deb[0]}"), $(du -k "${deb[0]}" | cut -f1) KiB"
dpkg-deb -f "${deb[0]}" Depends

root="$tmp/root/usr"
for f in games/ragflip share/ragflip/scenes/build.json share/man/man6/ragflip.6.gz \
    share/applications/org.ragflip.Ragflip.desktop share/metainfo/org.ragflip.Ragflip.metainfo.xml \
    share/doc/ragflip/copyright share/icons/hicolor/48x48/apps/ragflip.png; do
  [ -f "$root/$f" ] || fail "the package has no $f"
done
# Every clip the build synthesized is in the package beside the assets.
for wav in "$build"/sounds/*.wav; do
  [ -f "$root/share/ragflip/sounds/$(basename "$wav")" ] || fail "no sounds/$(basename "$wav")"
done

desktop-file-validate "$root"/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/share/metainfo/*.metainfo.xml >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log"; fail "appstreamcli validate"; }
# The manual page documents every option the program lists.
man_text="$(zcat "$root/share/man/man6/ragflip.6.gz" | sed 's/\\-/-/g')"
for option in $("$root/games/ragflip" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qE -- "^\.(B|BI|BR) (.* )?$option\b" <<<"$man_text" || fail "the manual page lacks $option"
done

lintian --fail-on error "${deb[0]}" >"$tmp/lintian.log" 2>&1 || { cat "$tmp/lintian.log"; fail "lintian"; }

# A scene only the installed assets have: the run starts in it only if it reads them and not the
# source tree's (which the binary knows from its build).
cp "$root/share/ragflip/scenes/demo.json" "$root/share/ragflip/scenes/installedprobe.json"

mkdir -p "$tmp/elsewhere" "$tmp/home"
cd "$tmp/elsewhere"
run() {
  env -u LC_ALL -u LC_MESSAGES HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" LANG=de_DE.UTF-8 \
    "$root/games/ragflip" --headless --seed 1 "$@"
}
run --scene installedprobe --frames 3 2>"$tmp/probe.log" || { cat "$tmp/probe.log"; fail "the installed game did not start in its own assets"; }
run --frames 5 2>"$tmp/menu.log" || { cat "$tmp/menu.log"; fail "the installed game did not play the menu"; }
[ -s "$tmp/xdg/ragflip/settings.db" ] || fail "no save in \$XDG_DATA_HOME/ragflip"
[ ! -e "$tmp/home/.local/share/ragflip" ] || fail "saved under HOME despite XDG_DATA_HOME"
# The installed sounds are the ones played: a clip spoilt in the scratch root is reported from
# there when the menu's music starts (a window under Xvfb with SDL's silent sound device; the
# system's GL libraries keep a few allocations to the end, which a leak check would report).
printf 'not a wave' >"$root/share/ragflip/sounds/music.wav"
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
  HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" xvfb-run -a -s "-screen 0 640x480x24" \
  "$root/games/ragflip" --seed 1 --screen 640x360 --frames 30 2>"$tmp/sound.log" ||
  { cat "$tmp/sound.log"; fail "the installed game did not play the menu in a window"; }
grep -qF "cannot play the clip $root/share/ragflip/sounds/music.wav" "$tmp/sound.log" ||
  { cat "$tmp/sound.log"; fail "the installed game does not play its installed sounds"; }

# Nothing of the runs lands where they were started.
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the run wrote into its working folder: $(ls -A "$tmp/elsewhere")"
echo "ok"
