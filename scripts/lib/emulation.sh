# Runs shared by scripts/emulated-check and scripts/cross-check: the engine's
# test programs and a console conversation, each started through a runner
# (an emulator command such as "qemu-x86_64 -cpu qemu64", or nothing).
# Source it; the functions return non-zero on a fault and say what it was.

# The test programs that cover the vector kernels (each against the plain
# reference engine), normalization, the memory scan and whole replies. The
# window tests are left out: they test no processor-specific code.
EMULATED_TEST_PROGRAMS=(
  tests/platform/platform_tests
  tests/engine/engine_tests
  tests/measure/measure_tests
  tests/memory/memory_tests
  tests/reply/reply_tests
)

# The phrases of the conversation: a greeting, a question, a remark.
CONVERSATION_PHRASES=$'Привет!\nКак тебя зовут?\nЯ люблю читать книги.'
CONVERSATION_SEED=7

# emulated_tests BUILD LOG RUNNER...: runs every test program of BUILD through
# RUNNER, each in its own build folder as ctest would, output into LOG.
emulated_tests() {
  local build=$1 log=$2
  shift 2
  local program
  : > "$log"
  for program in "${EMULATED_TEST_PROGRAMS[@]}"; do
    if [ ! -x "$build/$program" ]; then
      echo "$build/$program is missing: build it first" >> "$log"
      return 1
    fi
    echo "== $program" >> "$log"
    if ! (cd "$build/$(dirname "$program")" && "$@" "./$(basename "$program")" --gtest_brief=1) >> "$log" 2>&1; then
      echo "FAILED: $program under '$*'" >> "$log"
      return 1
    fi
  done
}

# conversation TRANSCRIPT PROGRAM RUNNER...: talks to PROGRAM (velmora or
# velmora-console in a build's ui folder, beside the shipped Chat.mem and
# velmora.ini) through a pipe, in a fresh folder, with a fixed seed, twice.
# Both runs must end well, print nothing on stderr, agree byte for byte and
# give a real reply (not empty, not "?") to every phrase. The output is left
# in TRANSCRIPT so that runs on different processors can be compared.
conversation() {
  local transcript=$1 program=$2
  shift 2
  local dir ui run
  ui=$(dirname "$program")
  dir=$(mktemp -d)
  cp "$program" "$ui/velmora.ini" "$ui/Chat.mem" "$dir/"
  for run in 1 2; do
    if ! (cd "$dir" && printf '%s\n' "$CONVERSATION_PHRASES" |
          "$@" "./$(basename "$program")" --console --seed "$CONVERSATION_SEED" > "out$run.txt" 2> "err$run.txt"); then
      echo "conversation: $(basename "$program") under '$*' failed; stderr:"
      cat "$dir/err$run.txt"
      rm -rf "$dir"
      return 1
    fi
    rm -f "$dir/Chat.log" "$dir/User.mem"
  done
  cp "$dir/out1.txt" "$transcript"
  local fault=""
  if [ -s "$dir/err1.txt" ] || [ -s "$dir/err2.txt" ]; then
    fault="it wrote on stderr: $(cat "$dir/err1.txt" "$dir/err2.txt")"
  elif ! cmp -s "$dir/out1.txt" "$dir/out2.txt"; then
    fault="the same seed gave another conversation"
  else
    # The replies: every line but the bracketed program messages; one more
    # when the program opens the dialog itself.
    local replies expected=3
    replies=$(grep -v -e '^\[\* .* \*\]$' "$dir/out1.txt" | grep -c -v -x -e '' -e '?' || true)
    grep -q -x '\[\* System starts new dialog \*\]' "$dir/out1.txt" && expected=4
    if [ "$replies" -ne "$expected" ]; then
      fault="$replies real replies where $expected were due"
    fi
  fi
  rm -rf "$dir"
  if [ -n "$fault" ]; then
    echo "conversation: $(basename "$program") under '$*': $fault; transcript:"
    cat "$transcript"
    return 1
  fi
}
