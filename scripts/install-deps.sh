#!/usr/bin/env bash
# Installs every Debian package Orvo needs that is not installed yet.
# Idempotent and quiet when nothing is missing; runs apt-get update only when it must install.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev git
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # script runtime and native modules
  libluajit-5.1-dev rapidjson-dev libprotobuf-dev protobuf-compiler
  # files, zip, settings, digests
  libzip-dev zipcmp zipmerge ziptool libsqlite3-dev libssl-dev
  # web requests (client) and the tests' local HTTP server
  libcurl4-openssl-dev libcpp-httplib-dev
  # images, fonts, Ogg Vorbis
  libstb-dev
  # the tests encode their Ogg Vorbis fixtures
  libvorbis-dev
  # benchmarks compare against this JSON module
  lua-cjson
  # window, input, 2D rasteriser and audio device; text; fonts for Latin and CJK; real windows in tests
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core fonts-wqy-microhei xvfb xauth
  # video decoding; the ffmpeg program makes the tests' video fixtures
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev ffmpeg
  # the Java bridge runs an in-process JVM; javac compiles the tests' activity classes
  default-jdk-headless
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
