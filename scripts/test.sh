#!/usr/bin/env bash
# Sets up, builds and runs every test: the threaded tests under ThreadSanitizer; the normal
# build of the programs with a short rehearsal of its program folder, a start under a Wayland
# compositor and a step of the real clock; the end-to-end sound tests against PipeWire's
# PulseAudio server; and every unit test under AddressSanitizer and UndefinedBehaviorSanitizer
# (the sound tests there against PulseAudio). Its builds are the presets ci-tsan, ci-default and
# ci-asan (precompiled headers and batches, as they start from nothing); ci-asan runs each test
# program's cases in a few processes rather than one per case.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
export QT_QPA_PLATFORM=offscreen
# End-to-end audio tests play into a PulseAudio null sink; start one if none answers.
if [ -f scripts/start-test-pulse.sh ]; then
  bash scripts/start-test-pulse.sh || echo "no PulseAudio test server: end-to-end audio tests will skip"
fi
# The end-to-end sound tests (a tone heard on the monitor, the sink volume, the channel, the
# recorder, a server restart, the real program with a bell and a reading, started and ended)
# run with every test against PulseAudio, and once more against PipeWire, which today's
# desktops use: ctest's entries labelled "sound" hold just those cases.
on_pipewire() {
  if ! command -v pipewire-pulse >/dev/null; then
    echo "PipeWire is not installed: its sound tests are not run" >&2
    return 1
  fi
  local dir status=0 i
  dir=$(mktemp -d)
  setsid bash scripts/start-test-pipewire.sh "$dir/server" out &
  local server=$!
  for i in $(seq 1 100); do
    PULSE_SERVER=unix:$dir/server/pulse/native pactl info 2>/dev/null |
      grep -q "Default Sink: out" && break
    sleep 0.1
  done
  PULSE_SERVER=unix:$dir/server/pulse/native SPEAKER_TEST_PIPEWIRE=$PWD/scripts/start-test-pipewire.sh \
    "$@" || status=$?
  # The server ends by this signal, so its status is not a failure of the run.
  kill -- -"$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$dir"
  return "$status"
}

# ThreadSanitizer first, so the run closes on ctest's summary of the sanitizer build.
presets=(${SPEAKER_TEST_PRESETS:-tsan default asan})
for preset in "${presets[@]}"; do
  echo "== $preset build ($(date +%T))"
  cmake --preset "ci-$preset" >/dev/null
  cmake --build --preset "ci-$preset"
  echo "== $preset tests ($(date +%T))"
  case "$preset" in
    tsan)
      # The threaded tests only: the clock with its worker threads, the audio engine with its
      # decoder and open threads, the speech engine and the speaking worker. The suppressions
      # name hand-offs inside Qt that the tool cannot see.
      # die_after_fork=0: the export tests start the encoder, and the child only execs it.
      export TSAN_OPTIONS="halt_on_error=1 report_signal_unsafe=0 die_after_fork=0 suppressions=$PWD/tests/tsan.supp"
      for t in tests/platform/test_platform_core tests/platform/audio/test_platform_audio \
               tests/platform/speech/test_platform_speech tests/speech/test_speech; do
        "build/ci-tsan/$t"
      done
      unset TSAN_OPTIONS
      ;;
    default)
      # The unit tests run in the sanitizer build; here the staged program folder is rehearsed
      # briefly on a copy: the main window must come up and the program end cleanly.
      bash scripts/smoke-sim.sh build/ci-default
      # The real program as a native Wayland client under a headless compositor.
      bash scripts/smoke-wayland.sh build/ci-default
      # The real clock stepped from outside (libfaketime) while a rehearsal runs on it.
      bash scripts/smoke-faketime.sh build/ci-default
      ;;
    asan)
      echo "== sound tests against PipeWire"
      on_pipewire ctest --preset ci-asan -j2 -L sound
      echo "== every test"
      ctest --preset ci-asan -j2 -LE sound
      ;;
    *)
      ctest --preset "ci-$preset" -j2
      ;;
  esac
done
