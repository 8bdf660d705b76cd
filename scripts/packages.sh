# shellcheck shell=bash
# Sourced by the other scripts: the Debian packages each job needs, and a way to install the missing ones.

PLAY_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libfontconfig-dev zlib1g-dev libsqlite3-dev nlohmann-json3-dev libpugixml-dev libegl1 libgl1-mesa-dri
    fonts-liberation fonts-quicksand)
TEST_PACKAGES=(libgtest-dev libgmock-dev default-jdk-headless xvfb xfonts-base xauth xdotool
    python3 python3-pil python3-numpy librsvg2-bin sox libsox-fmt-mp3 lame sqlite3 rsync unison strace)
FORMAT_PACKAGES=(clang-format)
ART_PACKAGES=(python3 python3-pil python3-numpy librsvg2-bin fonts-quicksand
    abcmidi fluidsynth fluid-soundfont-gm sox libsox-fmt-mp3 lame festival festvox-us-slt-hts)

install_missing() {
    local missing=() package as_root=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing ${missing[*]}"
    [ "$(id -u)" = 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
