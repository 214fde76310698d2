#!/usr/bin/env bash
# Sets up, builds and runs every test: the threaded tests under ThreadSanitizer; the normal
# build of the programs with a short rehearsal of its program folder, a start under a Wayland
# compositor and a step of the real clock; and every unit test under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the end-to-end sound tests against PulseAudio and again against
# PipeWire, which today's desktops use. Its builds are the presets ci-tsan, ci-default and ci-asan
# (precompiled headers and batches, as they start from nothing); ci-asan runs each test
# program's cases in a few processes rather than one per case.
#
# Work that mostly waits runs beside work that keeps the processors busy, which yields to it
# (nice): the packages only the tests use are installed while the first build compiles, the
# rehearsals of the normal build run while the sanitizer build compiles, and ctest runs the
# cases that wait on a sound server or on the real clock beside the others.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
bash scripts/install-deps.sh
bash scripts/install-deps.sh --tests >build/install-tests.log 2>&1 &
test_packages=$!
export QT_QPA_PLATFORM=offscreen

# Waits for the packages of the tests (once), then makes sure a PulseAudio test server answers.
test_packages_ready() {
  [ -n "$test_packages" ] || return 0
  local status=0
  wait "$test_packages" || status=$?
  test_packages=
  if [ "$status" -ne 0 ]; then
    cat build/install-tests.log
    echo "installing the packages of the tests failed (status $status)" >&2
    return 1
  fi
  bash scripts/start-test-pulse.sh || echo "no PulseAudio test server: end-to-end audio tests will skip"
}

# The rehearsals of the normal build's program folder: the main window must come up and the
# program end cleanly; the real program as a native Wayland client under a headless compositor;
# the real clock stepped from outside (libfaketime) while a rehearsal runs on it.
rehearsals=
rehearse_default() {
  bash scripts/smoke-sim.sh build/ci-default &&
    bash scripts/smoke-wayland.sh build/ci-default &&
    bash scripts/smoke-faketime.sh build/ci-default
}
rehearsals_done() {
  [ -n "$rehearsals" ] || return 0
  local status=0
  wait "$rehearsals" || status=$?
  rehearsals=
  echo "== default rehearsals ($(date +%T))"
  cat build/rehearsals.log
  return "$status"
}

# ThreadSanitizer first, so the run closes on ctest's summary of the sanitizer build.
presets=(${SPEAKER_TEST_PRESETS:-tsan default asan})
for preset in "${presets[@]}"; do
  echo "== $preset build ($(date +%T))"
  cmake --preset "ci-$preset" >/dev/null
  nice -n 10 cmake --build --preset "ci-$preset"
  rehearsals_done
  test_packages_ready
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
      # The unit tests run in the sanitizer build; the rehearsals run beside the next build.
      rehearse_default >build/rehearsals.log 2>&1 &
      rehearsals=$!
      ;;
    asan)
      # One slot of resource "processors" per core for the cases that keep one busy, and one
      # job more for the cases that wait (labels sound and realtime).
      ctest --preset ci-asan -j"$(($(nproc) + 1))"
      ;;
    *)
      ctest --preset "ci-$preset" -j2
      ;;
  esac
done
rehearsals_done
