#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a desktop
# needs: the program, the icon at each size, a desktop entry and metadata
# that their own validators accept.
set -euo pipefail
build=$1
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
root=$dest/usr
id=org.orbiloq.Orbiloq
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$root/bin/orbiloq" ] || fail "no executable in bin/"
for size in 16 22 24 32 48 64 128 256 512; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  pngcheck -q "$icon" >/dev/null || fail "pngcheck rejects $icon"
  pngcheck "$icon" | grep -q "(${size}x${size}, 32-bit RGB+alpha" || fail "$icon is not ${size}x${size} RGBA"
done
desktop=$root/share/applications/$id.desktop
metainfo=$root/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -qx "Icon=$id" "$desktop" || fail "the entry names another icon"
grep -qx "Exec=orbiloq %f" "$desktop" || fail "the entry runs another program"
grep -qx "MimeType=application/x-orbiloq-design;" "$desktop" || fail "the entry does not open designs"
# The design's MIME type: well-formed, accepted by update-mime-database
# without a word, and mapping *.orbiloq to it.
mime=$root/share/mime
xmllint --noout "$mime/packages/$id.xml" || fail "xmllint rejects the MIME package"
said=$(XDG_DATA_DIRS="$root/share" update-mime-database "$mime" 2>&1) || fail "update-mime-database failed: $said"
[ -z "$said" ] || fail "update-mime-database: $said"
grep -q "^50:application/x-orbiloq-design:\*\.orbiloq$" "$mime/globs2" || fail "*.orbiloq is not a design"
# The installed program runs: it writes a plot without a display.
env -u DISPLAY -u QT_QPA_PLATFORM "$root/bin/orbiloq" --export "$dest/p.png" -p 2 --fit 100
pngcheck -q "$dest/p.png" >/dev/null || fail "the installed program wrote no PNG"
# An installed copy keeps its settings in the user's folder, never in bin/:
# a damaged file there is the one it reads (and names), the one in bin/ is not.
[ -f "$root/share/orbiloq/installed" ] || fail "no marker of an installed copy"
mkdir -p "$dest/config/orbiloq"
echo damaged >"$dest/config/orbiloq/orbiloq.cfg"
echo damaged >"$root/bin/orbiloq.cfg"
said=$(env -u DISPLAY XDG_CONFIG_HOME="$dest/config" "$root/bin/orbiloq" --export "$dest/q.png" -p 2 --fit 100 2>&1)
echo "$said" | grep -q "$dest/config/orbiloq/orbiloq.cfg" || fail "the installed program does not read its settings from XDG_CONFIG_HOME: $said"
echo "install layout: 1 passed, 0 failed"
