#!/usr/bin/env bash
# The Debian package, from the build tree as it is (nothing is rebuilt):
#   package_test.sh build    BUILD WORK   make the .deb with cpack into WORK
#   package_test.sh contents BUILD WORK   every file of every install() rule is in it, under /usr
#                                         (the settings under /etc), with its control fields
#   package_test.sh lintian  BUILD WORK   lintian finds no error (warnings are printed)
#   package_test.sh install  BUILD WORK   dpkg -i, vxp --help, a transfer from a demo card,
#                                         dpkg --purge, nothing left (root only)
# Exit status 77: skipped, with the reason on the last line.
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
work=$3
skip() { echo "SKIP: $*" >&2; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

deb_file() {
  local debs=("$work"/voxtide_*.deb)
  [[ -f ${debs[0]} ]] || skip "no package in $work (the test package_build makes it; see its result)"
  echo "${debs[0]}"
}

case $mode in
build)
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing (package dpkg)"
  command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps is missing (package dpkg-dev)"
  rm -rf "$work"
  mkdir -p "$work"
  cpack=${CPACK_COMMAND:-cpack}
  "$cpack" -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
  deb=$(deb_file)
  echo "made $(basename "$deb") ($(stat -c %s "$deb") bytes)"
  ;;

contents)
  command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing (package dpkg)"
  deb=$(deb_file)
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | sort >"$work/listed"
  # What the build tree's install() rules lay out under the package's prefix.
  rm -rf "$work/stage"
  DESTDIR="$work/stage" "${CMAKE_COMMAND:-cmake}" --install "$build" --prefix /usr >/dev/null
  (cd "$work/stage" && find . ! -type d | sed 's|^\.||' | sort) >"$work/installed"
  missing=$(comm -23 "$work/installed" "$work/listed")
  [[ -z $missing ]] || fail "installed by the build but not in the package: $missing"
  must=(/usr/bin/vxp /usr/bin/vxcard
        /usr/lib/voxtide/libratebridge.so /usr/lib/voxtide/libsndcore.so /usr/lib/voxtide/libVX90USB.so
        /usr/share/applications/org.voxtide.Voxtide.desktop
        /usr/share/metainfo/org.voxtide.Voxtide.metainfo.xml
        /usr/share/icons/hicolor/256x256/apps/voxtide.png
        /usr/share/voxtide/help/VXP.html
        /usr/share/man/man1/vxp.1.gz /usr/share/man/man1/vxcard.1.gz
        /usr/share/doc/voxtide/copyright /usr/share/doc/voxtide/changelog.Debian.gz
        /etc/xdg/Brightwell/Voxtide.conf)
  for f in "${must[@]}"; do grep -qx "$f" "$work/listed" || fail "$f is not in the package"; done
  outside=$(grep -v -e '^/usr/' -e '^/etc/xdg/Brightwell' -e '^/usr$' -e '^/etc$' -e '^/etc/xdg$' -e '^$' "$work/listed" || true)
  [[ -z $outside ]] || fail "files outside /usr and /etc/xdg/Brightwell: $outside"
  # The installation values name the installed help folder, not a staging folder.
  rm -rf "$work/unpacked" && dpkg-deb -x "$deb" "$work/unpacked"
  grep -qx 'HelpPath=/usr/share/voxtide/help' "$work/unpacked/etc/xdg/Brightwell/Voxtide.conf" ||
    fail "HelpPath in Voxtide.conf: $(grep HelpPath "$work/unpacked/etc/xdg/Brightwell/Voxtide.conf")"
  field() { dpkg-deb -f "$deb" "$1"; }
  [[ $(field Package) == voxtide ]] || fail "Package: $(field Package)"
  [[ $(field Section) == sound ]] || fail "Section: $(field Section)"
  [[ $(field Maintainer) == *'<'*'@'*'>' ]] || fail "Maintainer: $(field Maintainer)"
  depends=$(field Depends)
  for lib in libqt6widgets6 libqt6dbus6 libasound2 libsndfile1 libc6 libavformat libavcodec libavutil; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './conffiles' || fail "no conffiles"
  echo "$(wc -l <"$work/listed") paths; Depends: $depends"
  ;;

lintian)
  command -v lintian >/dev/null || skip "lintian is missing (package lintian)"
  deb=$(deb_file)
  set +e
  lintian --tag-display-limit 0 --fail-on error "$deb" >"$work/lintian.log" 2>&1
  status=$?
  set -e
  cat "$work/lintian.log"
  grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"
  ((status == 0)) || fail "lintian ended with $status"
  echo "lintian: no errors ($(grep -c '^W: ' "$work/lintian.log" || true) warnings)"
  ;;

install)
  command -v dpkg >/dev/null || skip "dpkg is missing"
  [[ $(id -u) -eq 0 ]] || skip "installing a package needs root"
  deb=$(deb_file)
  # Never touch a Voxtide that someone installed on this machine.
  if dpkg-query -W -f='${Status}' voxtide 2>/dev/null | grep -q installed; then
    skip "a voxtide package is installed on this machine; left alone"
  fi
  for f in /usr/bin/vxp /usr/bin/vxcard /usr/lib/voxtide /etc/xdg/Brightwell/Voxtide.conf; do
    [[ ! -e $f ]] || skip "$f exists (installed by other means); left alone"
  done
  files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' | grep -v '/$')
  trap 'dpkg --purge voxtide >/dev/null 2>&1 || true' EXIT
  dpkg -i "$deb" || fail "dpkg -i failed (are the Depends installed?)"
  dpkg-query -W -f='${Status}\n' voxtide | grep -q 'install ok installed' || fail "not installed"
  help=$(/usr/bin/vxp --help) || fail "/usr/bin/vxp --help failed"
  [[ $help == *"vxp --transfer"* ]] || fail "unexpected --help text: $help"
  /usr/bin/vxcard --help >/dev/null || fail "/usr/bin/vxcard --help failed"
  [[ -f /usr/share/man/man1/vxp.1.gz ]] || fail "no manual page installed"
  # The installed layout works: a transfer from a demo card without a window
  # loads the recorder library, the converter and its codec from /usr/lib/voxtide.
  smoke=$(mktemp -d)
  trap 'rm -rf "$smoke"; dpkg --purge voxtide >/dev/null 2>&1 || true' EXIT
  /usr/bin/vxcard demo "$smoke/card" >/dev/null || fail "vxcard demo failed"
  HOME=$smoke XDG_CONFIG_HOME=$smoke/config XDG_DATA_HOME=$smoke/data VOXTIDE_CARD=$smoke/card \
    /usr/bin/vxp --transfer A --to "$smoke/store" || fail "vxp --transfer from the installed package failed"
  ls "$smoke"/store/FolderA/VX_A*.wav >/dev/null || fail "the transfer wrote no voice file"
  rm -rf "$smoke"
  trap 'dpkg --purge voxtide >/dev/null 2>&1 || true' EXIT
  dpkg --purge voxtide || fail "dpkg --purge failed"
  trap - EXIT
  ! dpkg-query -W -f='${Status}' voxtide 2>/dev/null | grep -q installed || fail "still installed"
  left=""
  for f in $files /usr/lib/voxtide /usr/share/voxtide /usr/share/doc/voxtide /etc/xdg/Brightwell; do
    [[ -e $f || -L $f ]] && left+=" $f"
  done
  [[ -z $left ]] || fail "left behind after purge:$left"
  echo "installed, ran vxp --help, purged; nothing left"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
