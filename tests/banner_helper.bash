# Shared setup and checks for the behaviour suite. What it knows of the build under test
# comes from the build's record (see record.bash): the executable, BANNER_EXE; the command
# that runs it where it cannot run natively, BANNER_EMULATOR (words split on blanks), empty
# for a native build; and BANNER_PLATFORM, "windows", whose text-mode stream ends each line
# with CR LF, or "linux", where each line ends with one line feed. CTest gives
# BANNER_EMULATOR_ENV, the names of the variables the emulator needs to start.

# shellcheck source=tests/record.bash
source "$BATS_TEST_DIRNAME/record.bash"
# shellcheck source=tests/path_helper.bash
source "$BATS_TEST_DIRNAME/path_helper.bash"

bats_require_minimum_version 1.5.0

setup() {
    read -ra emulator <<<"${BANNER_EMULATOR-}"

    expected=$BATS_TEST_TMPDIR/expected
    if on_windows; then
        sed 's/$/\r/' "$BATS_TEST_DIRNAME/fixtures/banner.txt" >"$expected"
    else
        cp "$BATS_TEST_DIRNAME/fixtures/banner.txt" "$expected"
    fi

    out=$BATS_TEST_TMPDIR/stdout
    err=$BATS_TEST_TMPDIR/stderr
    # The program runs in an empty folder of its own, so that anything it writes shows.
    workdir=$BATS_TEST_TMPDIR/workdir
    mkdir "$workdir"
    cd "$workdir" || return
}

on_windows() {
    [[ ${BANNER_PLATFORM-} == windows ]]
}

emulated() {
    ((${#emulator[@]} > 0))
}

# Runs the program with the given arguments; the caller redirects as the case needs.
banner() {
    "${emulator[@]}" "$BANNER_EXE" "$@"
}

# Runs the program with standard output and error captured in $out and $err, and its
# exit status in $status.
run_banner() {
    status=0
    banner "$@" >"$out" 2>"$err" || status=$?
}

# Leaves on file descriptor 4 a pipe that is open for writing but never sends anything.
open_silent_pipe() {
    mkfifo "$BATS_TEST_TMPDIR/silent"
    exec 4<>"$BATS_TEST_TMPDIR/silent"
}

# The program's command line, quoted for a shell.
banner_command() {
    printf '%q ' "${emulator[@]}" "$BANNER_EXE"
}

# Runs a bash command line on a fresh pseudo-terminal whose keyboard stays idle, and
# passes on its exit status; what the terminal shows goes to standard output.
# Needs open_silent_pipe first. script runs the line with $SHELL, which is the user's
# own, maybe no Bourne shell at all: the line is quoted for bash, so bash runs it.
on_idle_terminal() {
    SHELL=$BASH timeout 20 script --quiet --return --command "$1" /dev/null <&4
}

assert_status() {
    if ((status != $1)); then
        echo "exit status $status, expected $1"
        return 1
    fi
}

# The file holds exactly the banner's bytes (or those of the file given second).
assert_banner() {
    local actual=${1:-$out} wanted=${2:-$expected}
    if ! cmp "$wanted" "$actual"; then
        echo "expected:"
        od -c "$wanted"
        echo "actual:"
        od -c "$actual" | head -n 20
        return 1
    fi
}

assert_empty() {
    if [[ -s $1 ]]; then
        echo "$1 is not empty:"
        od -c "$1" | head -n 20
        return 1
    fi
}

assert_workdir_untouched() {
    local left
    left=$(ls -A "$workdir")
    if [[ -n $left ]]; then
        echo "files appeared in the working folder: $left"
        return 1
    fi
}

# Lists the files below a folder, relative to it, in a fixed order.
files_below() {
    (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

# The checks are chained, not left to errexit, so that they hold inside `if` and `||` too.

# The run wrote the whole banner, nothing to standard error, no file, and succeeded.
assert_banner_run() {
    assert_status 0 && assert_banner "$out" && assert_empty "$err" && assert_workdir_untouched
}

# The run failed quietly, with the given exit status (1, for lost output, by default):
# nothing on standard error, no file left behind.
assert_quiet_failure() {
    assert_status "${1:-1}" && assert_empty "$err" && assert_workdir_untouched
}

# Prints the label the release of the source tree has, as git says of the tree now: the
# version, followed by "+modified" where its tracked files differ from their commit.
label_of_tree() {
    local changes
    if [[ ! -e $BANNER_SOURCE_DIR/.git ]]; then
        echo "$BANNER_VERSION"
        return
    fi
    changes=$(git -C "$BANNER_SOURCE_DIR" --no-optional-locks status --porcelain --untracked-files=no) || return
    echo "$BANNER_VERSION${changes:++modified}"
}

# Changes the byte at the given offset of a file to another byte (its complement), so that
# the file differs whatever it held there; fails where the file is shorter.
change_byte() {
    local byte
    byte=$(od -An -tu1 -j "$2" -N1 -- "$1" 2>/dev/null | tr -d ' ')
    [[ -n $byte ]] || {
        echo "change_byte: $1 has no byte at $2"
        return 1
    }
    printf '%b' "\\0$(printf '%03o' $((255 - byte)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# Fails, naming the Debian package that installs it as builds.table says, unless the
# command is on PATH (or, for a path, the file is there).
require_tool() {
    if [[ $1 == /* ]]; then
        [[ -e $1 ]] && return
    else
        command -v "$1" >/dev/null && return
    fi
    local package
    # shellcheck source=scripts/build-table.bash
    package=$(source "$BATS_TEST_DIRNAME/../scripts/build-table.bash" && tool_package "$1")
    echo "$1 is not installed, and the test needs it: sudo apt-get install ${package:-(builds.table names none)}"
    return 1
}

# What the program does, case by case: tests/fixtures/behaviour.
behaviour_table=$BATS_TEST_DIRNAME/fixtures/behaviour

# Prints the cell of the named column in the behaviour table's row of the case, read by
# scripts/read-table, the reader of every table of the project; fails, saying so, where
# the table has no such column, or not one row of the case.
behaviour_cell() {
    local rows
    rows=$("$BATS_TEST_DIRNAME/../scripts/read-table" "$behaviour_table" "" case "$2") || return
    awk -F "|" -v wanted="$1" '
        $1 == wanted { found++; print $2 }
        END {
            if (found != 1) { print "the behaviour table has " found + 0 " rows of the case \"" wanted "\"" >"/dev/stderr"; exit 1 }
        }' <<<"$rows"
}

# Prints the cases of the behaviour table, one a line.
behaviour_cases() {
    "$BATS_TEST_DIRNAME/../scripts/read-table" "$behaviour_table" "" case
}

# Holds the run just made ($status, $out, $err and the working folder) to the behaviour
# table's row of the case: this platform's exit status, and what standard output and
# standard error received. What standard output received may be given as a file, the
# banner it must hold as another, and what standard error received as a third.
assert_behaviour() {
    local case=$1 actual=${2:-$out} banner=${3:-$expected} actual_err=${4:-$err} receives stderr wanted
    receives=$(behaviour_cell "$case" receives) && stderr=$(behaviour_cell "$case" "standard error") &&
        wanted=$(behaviour_cell "$case" "$(on_windows && echo Windows || echo Linux)") || return
    if ! { assert_status "$wanted" && assert_receives "$receives" "$actual" "$banner" &&
        assert_receives "$stderr" "$actual_err" && assert_workdir_untouched; }; then
        echo "in the case \"$case\" of the behaviour table"
        return 1
    fi
}

# The file received what the behaviour table's cell says: nothing, or the banner held by
# the file given third; "closed" streams receive nothing a test can read.
assert_receives() {
    case $1 in
    nothing) assert_empty "$2" ;;
    closed) ;;
    "the banner"*) assert_banner "$2" "$3" ;;
    *)
        echo "the behaviour table says a stream receives \"$1\", which no test knows"
        return 1
        ;;
    esac
}
