# shellcheck shell=bash disable=SC2034
# Shared settings of the project scripts; sourced, never run.
# Paths here are the defaults that cmake/FindCCCoreLib.cmake uses too, so a
# plain configure finds what setup built.

TARVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TARVEL_CACHE_DIR=${TARVEL_CACHE_DIR:-${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}/.cache/tarvel3d}
CCCORELIB_PREFIX=${CCCORELIB_PREFIX:-$TARVEL_CACHE_DIR/cccorelib}
GLTF_VALIDATOR_PREFIX=${GLTF_VALIDATOR_PREFIX:-$TARVEL_CACHE_DIR/gltf-validator}
TARVEL_JOBS=${TARVEL_JOBS:-$(nproc)}
export TARVEL_CACHE_DIR CCCORELIB_PREFIX GLTF_VALIDATOR_PREFIX
# The virtual display's server arguments (xvfb-run -s). Without -noreset the
# X server resets each time its last client leaves and drops a connection
# made meanwhile: a test program that started just as the one before it
# ended could not open the display and aborted.
XVFB_SERVER_ARGS="-screen 0 1920x1080x24 -noreset"

log() { printf '[%s] %s\n' "$(basename "$0")" "$*" >&2; }
die() { log "error: $*"; exit 1; }

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
  if [[ $EUID -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    die "need root (or sudo) for: $*"
  fi
}

# Prints the seconds since the epoch; used for the phase timings.
now() { date +%s; }
