#!/usr/bin/env bash
# The Debian package: built with CPack from the build folder, its contents and
# dependencies, lintian and desktop-file-validate finding nothing to warn of,
# unpacked into a scratch root, and the unpacked program run:
# its options, and from an empty folder the help text it finds beside itself
# (Help -> General); --user-folder gets its own folder with the samples.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
for tool in cpack dpkg-deb dpkg-shlibdeps file lintian desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed" >&2
    exit 77
  fi
done

build=$(dirname "$E2E_BIN")
[[ -f $build/CPackConfig.cmake ]] || e2e_fail "no CPackConfig.cmake in $build"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$E2E_DIR/package" >"$E2E_DIR/cpack.log" 2>&1; then
  cat "$E2E_DIR/cpack.log" >&2
  e2e_fail "cpack could not build the package"
fi
debs=("$E2E_DIR"/package/morse-trainer_*.deb)
[[ -f ${debs[0]} ]] || e2e_fail "no morse-trainer_*.deb in $E2E_DIR/package"
deb=${debs[0]}
echo "Package: $(basename "$deb")"
contents=$(dpkg-deb -c "$deb") || e2e_fail "dpkg-deb cannot list $deb"
echo "$contents"
for path in ./usr/bin/morse-trainer \
  ./usr/share/morse-trainer/MORSECOM.TXT ./usr/share/morse-trainer/DRILL1.MOR \
  ./usr/share/morse-trainer/EXAM1.MOR ./usr/share/morse-trainer/QSO1.MOR \
  ./usr/share/man/man1/morse-trainer.1.gz ./usr/share/applications/morse-trainer.desktop \
  ./usr/share/doc/morse-trainer/README.md ./usr/share/doc/morse-trainer/CHANGELOG.md \
  ./usr/share/doc/morse-trainer/copyright ./usr/share/doc/morse-trainer/changelog.gz \
  ./usr/share/icons/hicolor/scalable/apps/morse-trainer.svg; do
  grep -qE " ${path//./\\.}\$" <<<"$contents" || e2e_fail "the package lacks $path"
done
files=$(grep '^-' <<<"$contents" | awk '{print $NF}')
strays=$(grep -vE '^\./usr/(bin|share/(morse-trainer|man/man1|applications|doc/morse-trainer|icons/hicolor/scalable/apps))/[^/]+$' <<<"$files")
[[ -z $strays ]] || e2e_fail "the package holds files outside the install layout: $strays"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libncursesw6 libpulse0 libasound2 libcups2 libsodium; do
  [[ $depends == *"$library"* ]] || e2e_fail "Depends lacks $library"
done

# Debian's own checks: no error and no warning (CMakeLists.txt, where the
# package is made, says why the notes of the lower levels stay).
lintian --fail-on error,warning "$deb" >"$E2E_DIR/lintian.txt" 2>&1
lintian_status=$?
cat "$E2E_DIR/lintian.txt"
((lintian_status == 0)) || e2e_fail "lintian found errors or warnings in the package"

root="$E2E_DIR/root"
dpkg -x "$deb" "$root" || e2e_fail "dpkg -x could not unpack the package"
installed="$root/usr/bin/morse-trainer"
desktop="$root/usr/share/applications/morse-trainer.desktop"
for line in "Exec=morse-trainer --user-folder" "Terminal=true" "Categories=Education;" "Icon=morse-trainer"; do
  grep -qxF "$line" "$desktop" || e2e_fail "the desktop entry lacks \"$line\""
done
validation=$(desktop-file-validate "$desktop" 2>&1) || e2e_fail "desktop-file-validate refused the entry: $validation"
[[ -z $validation ]] || e2e_fail "desktop-file-validate had remarks: $validation"
[[ $(zcat "$root/usr/share/doc/morse-trainer/changelog.gz" | sed -n 1p) == "morse-trainer (3.0) "* ]] ||
  e2e_fail "changelog.gz does not open with this version's entry"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/morse-trainer/copyright" || e2e_fail "the copyright file is not in the machine-readable format"
if command -v groff >/dev/null; then
  warnings=$(zcat "$root/usr/share/man/man1/morse-trainer.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
  [[ -z $warnings ]] || e2e_fail "the manual page does not format cleanly: $warnings"
fi

# Options, without a terminal.
version=$("$installed" --version) || e2e_fail "--version failed"
e2e_assert_eq "$version" "morse-trainer 3.0" "--version"
"$installed" --help >"$E2E_DIR/help.txt" || e2e_fail "--help did not exit 0"
grep -q -- "--user-folder" "$E2E_DIR/help.txt" || e2e_fail "--help does not list --user-folder"
for bad in "--bogus" "-C $E2E_DIR/missing" "-C $E2E_DIR --user-folder" "extra"; do
  # shellcheck disable=SC2086
  "$installed" $bad >"$E2E_DIR/out.txt" 2>"$E2E_DIR/err.txt"
  status=$?
  e2e_assert_eq "$status" 2 "exit status of: $bad"
  [[ ! -s $E2E_DIR/out.txt ]] || e2e_fail "\"$bad\" wrote to standard output"
  e2e_assert_eq "$(wc -l <"$E2E_DIR/err.txt")" 1 "lines on standard error for: $bad"
done

# The render command of the unpacked program, and the practice file it carries.
mkdir -p "$E2E_DIR/render"
"$installed" render -C "$E2E_DIR/render" -w 20 "$root/usr/share/morse-trainer/QSO1.MOR" -o qso.flac \
  2>"$E2E_DIR/render.txt" || e2e_fail "render of a sample practice file failed: $(cat "$E2E_DIR/render.txt")"
[[ -s $E2E_DIR/render/qso.flac ]] || e2e_fail "render wrote no qso.flac"

# From an empty folder the unpacked program reads the help text it carries.
E2E_BIN=$installed
find "$(e2e_folder)" -mindepth 1 -delete
e2e_start
e2e_pass_title
e2e_type "hg"
e2e_wait_for "+++++ Help - General - Getting Started +++++"
e2e_wait_for "WELCOME TO THE MORSE CODE TRAINER"
e2e_assert_row 25 "More to come. Press <ANY KEY> to continue . . ."
e2e_tmux kill-server

# --user-folder: created on first use, with copies of the help text and samples.
E2E_SOCKET="morse-e2e-$$-$RANDOM"
find "$(e2e_folder)" -mindepth 1 -delete
e2e_start "XDG_DATA_HOME=$E2E_DIR/xdg" -- --user-folder
e2e_pass_title
e2e_type "q"
e2e_wait_for "Resume"
e2e_type "q"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit status with --user-folder"
for name in MORSECOM.TXT DRILL1.MOR EXAM1.MOR QSO1.MOR; do
  cmp -s "$root/usr/share/morse-trainer/$name" "$E2E_DIR/xdg/morse-trainer/$name" ||
    e2e_fail "the user folder lacks a copy of $name"
done
# Nothing was written in the folder it was started from.
[[ -z $(ls -A "$(e2e_folder)") ]] || e2e_fail "files appeared in the starting folder: $(ls -A "$(e2e_folder)")"

echo "PASS"
