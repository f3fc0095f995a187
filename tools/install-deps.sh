#!/usr/bin/env bash
# Installs the Debian packages Orbiloq builds with, only those missing, and
# generates the German locale the tests format numbers under (a decimal
# comma). As root it calls apt-get and locale-gen directly, otherwise through
# sudo. Further package names on the command line are installed too.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libagg-dev libpolyclipping-dev libpng-dev libjpeg-dev libwebp-dev webp
      libbenchmark-dev fonts-dejavu-core locales pngcheck libjpeg-turbo-progs librsvg2-bin
      python3-ezdxf hp2xx nlohmann-json3-dev libsvgpp-dev libboost-dev desktop-file-utils appstream shared-mime-info libxml2-utils poppler-utils "$@")
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# de_DE.UTF-8, generated once.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen >/dev/null
fi
