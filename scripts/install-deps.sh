#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# `install-deps.sh fuzz` adds clang and its runtime for the fuzz build;
# `install-deps.sh coverage` adds clang and the LLVM tools of its version
# (llvm-profdata, llvm-cov) for the coverage build;
# `install-deps.sh tidy` adds clang-tidy.
set -euo pipefail
# libxml2-dev and libgumbo-dev serve only as baselines of the HTML parser's benchmark.
# epubcheck (a Java program, run as "java -jar /usr/share/java/epubcheck.jar") checks the EPUB books of the tests.
PACKAGES=(cmake g++ make pkg-config zlib1g-dev libminizip-dev libcjson-dev libsqlite3-dev libicu-dev
          libgtest-dev libgmock-dev libbenchmark-dev python3 python3-icalendar zip unzip python3-doc libxml2-dev libgumbo-dev libxml2-utils
          libgd-dev libcurl4-openssl-dev libfontconfig-dev python3-pil python3-tinycss2 jq python3-feedparser epubcheck
          fonts-liberation2 fonts-dejavu-core fonts-droid-fallback fonts-tlwg-loma
          libssl-dev giflib-tools file lld)
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi
if [ "${1:-}" = "coverage" ]; then
  PACKAGES+=(clang llvm)
fi
if [ "${1:-}" = "tidy" ]; then
  PACKAGES+=(clang-tidy)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
