#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks it the way a
# desktop uses it: the validators on the entry and the metadata, the installed
# program (moved to another prefix) headless and as a thumbnailer, the file
# type registered in a folder of its own, and the Debian package.
# Usage: check-install.sh BUILD_DIR APP_ID MIME_TYPE
set -euo pipefail
build=$(cd "$1" && pwd) id=$2 mime=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/avatar-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# The program's own folders and the desktop's caches stay inside the work folder.
export HOME=$work/home XDG_STATE_HOME=$work/home/state XDG_CACHE_HOME=$work/home/cache
export XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
# A prefix that is moved (or unpacked elsewhere) still finds its data.
mv "$work/prefix" "$work/moved"
prefix=$work/moved
share=$prefix/share
for f in bin/avatar-maker share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/mime/packages/$id.xml share/thumbnailers/$id.thumbnailer share/avatar-maker/xml/avatar.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/512x512/apps/$id.png; do
  [ -e "$prefix/$f" ] || fail "the install has no $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  file "$share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}x${size} icon is not a $size by $size PNG"
done

echo "== desktop-file-validate"
desktop-file-validate "$share/applications/$id.desktop"
echo "(no complaints)"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net --explain "$share/metainfo/$id.metainfo.xml"

# Every table gives the entry, the metadata and the file type their words.
tables=$(ls "$share/avatar-maker/Localization"/strings-*.xml | wc -l)
[ "$tables" -eq 23 ] || fail "expected 23 string tables, found $tables"
count() { grep -c -- "$1" "$2" || true; }
[ "$(count '^Name\[' "$share/applications/$id.desktop")" -eq $((tables - 1)) ] || fail "Name is not in every language"
[ "$(count '^Comment\[' "$share/applications/$id.desktop")" -eq $((tables - 1)) ] || fail "Comment is not in every language"
[ "$(count '<comment xml:lang=' "$share/mime/packages/$id.xml")" -eq $((tables - 1)) ] || fail "the file type's comment is not in every language"
[ "$(count '<summary xml:lang=' "$share/metainfo/$id.metainfo.xml")" -eq $((tables - 1)) ] || fail "the summary is not in every language"
russian=$(sed -n 's:.*<string name="appname">\(.*\)</string>.*:\1:p' "$share/avatar-maker/Localization/strings-ru.xml")
grep -qxF "Name[ru]=$russian" "$share/applications/$id.desktop" || fail "Name[ru] is not the Russian table's appname"

echo "== the installed program"
bin=$prefix/bin/avatar-maker
cd "$work"
"$bin" --headless --ping-address 127.0.0.1 --data-dir "$work/data" >"$work/headless.log" 2>&1 ||
  { cat "$work/headless.log"; fail "the installed program did not run headless"; }
if grep -q "packaged data folder" "$work/headless.log"; then cat "$work/headless.log"; fail "the installed program did not find its data"; fi
[ -s "$work/data/autoSave.avatar" ] || fail "the installed program saved no avatar"
"$bin" random --seed thumbnail -o "$work/my avatar.avatar" >/dev/null

echo "== the thumbnailer"
exec_line=$(sed -n 's/^Exec=//p' "$share/thumbnailers/$id.thumbnailer")
for size in 16 128 512; do
  out="$work/thumb-$size.png"
  # The file manager puts the fields in as single arguments, a space or not.
  read -r -a words <<<"$exec_line"
  argv=()
  for w in "${words[@]}"; do
    case $w in
      %i) argv+=("$work/my avatar.avatar") ;;
      %o) argv+=("$out") ;;
      %s) argv+=("$size") ;;
      *) argv+=("$w") ;;
    esac
  done
  PATH="$prefix/bin:$PATH" "${argv[@]}" >/dev/null
  file "$out" | grep -q "PNG image data, $size x $size" || fail "the thumbnail for $size is $(file -b "$out")"
done
echo "thumbnails of 16, 128 and 512 pixels"

echo "== the file type"
mkdir -p "$work/mimedata/mime/packages"
cp "$share/mime/packages/$id.xml" "$work/mimedata/mime/packages/"
XDG_DATA_DIRS="$work/mimedata:/usr/share" update-mime-database "$work/mimedata/mime"
printf '{"parts": []}' >"$work/plain.json"
type_of() { XDG_DATA_DIRS="$work/mimedata:/usr/share" gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
got=$(type_of "$work/my avatar.avatar")
[ "$got" = "$mime" ] || fail "an .avatar file is seen as '$got', not $mime"
got=$(type_of "$work/plain.json")
[ "$got" = application/json ] || fail "a .json file is seen as '$got'"
echo "my avatar.avatar: $mime; plain.json: application/json"
grep -q "<sub-class-of type=\"application/json\"/>" "$work/mimedata/mime/$mime.xml" ||
  fail "the registered type is not a kind of JSON"

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/package/*.deb)
dpkg-deb --field "$deb"
depends=$(dpkg-deb --field "$deb" Depends)
for lib in libsdl2 libpng libcurl libicu fonts-noto-core; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
listing=$(dpkg-deb --contents "$deb")
for f in ./usr/bin/avatar-maker ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
  ./usr/share/mime/packages/$id.xml ./usr/share/thumbnailers/$id.thumbnailer \
  ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/avatar-maker/xml/avatar.xml \
  ./usr/share/doc/avatar-maker/copyright; do
  grep -q " $f\$" <<<"$listing" || fail "the package lacks $f"
done
# What the package installs runs from where it puts it.
mkdir -p "$work/unpacked"
dpkg-deb --extract "$deb" "$work/unpacked"
"$work/unpacked/usr/bin/avatar-maker" render "$work/my avatar.avatar" -o "$work/from-package.png" --size 64 >/dev/null
file "$work/from-package.png" | grep -q "PNG image data, 64 x 64" || fail "the packaged program did not render"
echo "the install, the validators, the thumbnailer, the file type and the package are all as they should be"
