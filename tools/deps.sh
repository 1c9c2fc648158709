#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, only when something is missing,
# and the locales the tests use. Runs as root, or through sudo when that is installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates lld
  clang libclang-rt-dev clang-format libomp-dev llvm
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg-dev zlib1g-dev libfreeimage-dev
  libgeos-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra libmeshoptimizer-dev
  assimp-utils libassimp-dev python3-ezdxf admesh
  # Reads our OBJ and DXF files back, headless, in the tools tests (about 420 MB installed).
  blender
  fonts-urw-base35 fonts-noto-cjk libfontconfig-dev
  # The standard glyph lists tools/gen_glyph_names.py makes the Type 1 reader's name table from.
  aglfn
  fonts-liberation2 fonts-noto-core fonts-freefont-otf fonts-lmodern fonts-texgyre
  fonts-linuxlibertine fonts-inter fonts-inter-variable fonts-dancingscript lmodern
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg imagemagick
  libegl-dev libegl-mesa0 libgl1-mesa-dri libgl-dev libglu1-mesa-dev glslang-tools
  jpeginfo
  locales libembree-dev
  libx11-dev libxext-dev libcairo2-dev xvfb xauth xdotool x11-utils xclip
  # fonttools' ttx reads font tables as the oracle of the text layout's metrics.
  fonttools
  # The desktop entry and file types the program installs are checked with the desktop's own
  # tools (mimetype is what xdg-mime asks outside a named desktop).
  desktop-file-utils libxml2-utils xdg-utils shared-mime-info libfile-mimeinfo-perl
  # Window managers of the desktop: the window tests see what each makes of the program's windows.
  openbox fluxbox
)
# The number tests format under a locale with a decimal comma.
locales_wanted=(C.UTF-8 de_DE.UTF-8)

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    as_root=(false)
  fi
fi
need_root() {
  if [ "${as_root[0]:-}" = false ]; then
    echo "tools/deps.sh: $1, which needs root: run it as root or install sudo" >&2
    exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  need_root "these packages are missing: ${missing[*]}"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

have_locales=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
absent=()
for l in "${locales_wanted[@]}"; do
  key=$(echo "$l" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
  grep -qx "$key" <<<"$have_locales" || absent+=("$l")
done
if [ ${#absent[@]} -gt 0 ]; then
  need_root "these locales are missing: ${absent[*]}"
  echo "Generating locales: ${absent[*]}"
  for l in "${absent[@]}"; do
    [ "$l" = C.UTF-8 ] && continue  # built into the C library since glibc 2.35
    "${as_root[@]}" sed -i "s/^# *\($l \)/\1/" /etc/locale.gen
    grep -q "^$l " /etc/locale.gen || echo "$l UTF-8" | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  done
  "${as_root[@]}" locale-gen >/dev/null
fi
