#!/usr/bin/env bash
# Builds the Debian package of a configured and built tree, unpacks it into a
# scratch root as `dpkg -x` does, and uses the programs from there as an
# installed copy: their versions, their manual pages, the desktop entry and a
# check of the shipped example.
#   deb_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack did not build the package"; }
deb=$(ls "$scratch"/package/tarvek_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = tarvek ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libhts3 libgomp1 libqt6widgets6 libqt6charts6 libqt6svg6 qt6-qpa-plugins; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

dpkg -x "$deb" "$scratch/root"
usr=$scratch/root/usr
for program in tarvek tarvek-gui tarvek-plot; do
    [ -x "$usr/bin/$program" ] || fail "$program is not in usr/bin"
    out=$(QT_QPA_PLATFORM=offscreen "$usr/bin/$program" --version)
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
    page=$usr/share/man/man1/$program.1.gz
    zcat "$page" | grep -q "^\.TH \"\?${program^^}\"\? \"1\" .*\"$program $version\"" ||
        fail "no manual page of $program $version"
    # Its examples, and guides that the package holds where the page says.
    zcat "$page" | grep -q '^\.SH EXAMPLES' || fail "the manual page of $program has no EXAMPLES"
    zcat "$page" | grep -q '/usr/share/doc/tarvek/docs/' ||
        fail "the manual page of $program does not say where the guides are"
done
for guide in model results file-formats command-line window performance; do
    [ -s "$usr/share/doc/tarvek/docs/$guide.md" ] || fail "no guide $guide.md"
done
zcat "$usr/share/man/man1/tarvek.1.gz" | grep -q '^Usage: tarvek resume' ||
    fail "the manual page of tarvek lacks the help of its commands"
desktop-file-validate "$usr/share/applications/tarvek.desktop" || fail "desktop entry"
grep -q '^Exec=tarvek-gui$' "$usr/share/applications/tarvek.desktop" || fail "desktop entry Exec"
[ -s "$usr/share/icons/hicolor/scalable/apps/tarvek.svg" ] || fail "no icon"
[ -s "$usr/share/tarvek/help.rtf" ] || fail "no help text"

# A new user's first command, in a folder of their own.
mkdir "$scratch/home"
cd "$scratch/home"
examples=$usr/share/tarvek/examples
"$usr/bin/tarvek" check --genotypes "$examples/alleles.txt" --factors "$examples/factors.txt" \
    --prefix first >"$scratch/check.log" 2>&1 || { cat "$scratch/check.log" >&2; fail "tarvek check"; }
grep -q "^Read .* loci" "$scratch/check.log" || { cat "$scratch/check.log" >&2; fail "check report"; }
[ -s first_Verif.txt ] || fail "no input check report"
echo "package $(basename "$deb") works from a scratch root"
