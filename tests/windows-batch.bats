#!/usr/bin/env bats
# Started the Windows way: from a batch file under cmd.exe, which opens the files, devices
# and pipes itself and hands the program's exit status to the script as %ERRORLEVEL%.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# Runs one line of a batch file in a folder of its own, with %BANNER% naming the program,
# and leaves in $status the %ERRORLEVEL% the batch file saw after it. Before the line,
# %ERRORLEVEL% is set to 7, so that a 0 can only come from the line itself.
run_batch_line() {
    local line=$1
    batch_dir=$BATS_TEST_TMPDIR/batch-$((++batch_count))
    mkdir "$batch_dir"
    # wine's drive Z: is the Linux root.
    local windows_exe="Z:${BANNER_EXE//\//\\}"
    # `>file echo %ERRORLEVEL%`, not `echo %ERRORLEVEL%>file`: "1>" would redirect handle 1.
    printf '%s\r\n' '@echo off' "set \"BANNER=$windows_exe\"" 'cmd /c exit 7' "$line" \
        '>status.txt echo %ERRORLEVEL%' >"$batch_dir/case.bat"
    # cmd's own exit status is not the program's; the batch file writes that down. Where
    # the batch file did not run to its end, wine failed before the program could be
    # judged: it is run once more, saying so.
    local attempt wine_status
    for attempt in 1 2; do
        wine_status=0
        (cd "$batch_dir" && "${emulator[@]}" cmd /c case.bat) </dev/null \
            >"$batch_dir/console.out" 2>"$batch_dir/console.err" || wine_status=$?
        [[ -f $batch_dir/status.txt ]] && break
        echo "# cmd did not run the batch line to its end (status $wine_status), on attempt $attempt:" \
            "$(cat "$batch_dir/console.out" "$batch_dir/console.err")" >&3
        rm -f "$batch_dir"/*.txt
    done
    status=$(tr -d ' \r\n' <"$batch_dir/status.txt")
}

# Checks what a batch line left: "banner", the banner exactly; "lines", every line of it
# (through a program that may end lines its own way); "appended", the banner after what
# out.txt held; "nothing", no out.txt. The status is the %ERRORLEVEL% expected.
check_batch_case() {
    local lands=$1 expected_status=$2
    case $lands in
    banner) cmp "$expected" "$batch_dir/out.txt" ;;
    lines) diff <(tr -d '\r' <"$batch_dir/out.txt") "$BATS_TEST_DIRNAME/fixtures/banner.txt" ;;
    appended) cmp <(printf 'kept\r\n' && cat "$expected") "$batch_dir/out.txt" ;;
    nothing) [[ ! -e $batch_dir/out.txt ]] ;;
    esac || {
        echo "expected $lands in out.txt"
        return 1
    }
    [[ $status == "$expected_status" ]] || {
        echo "%ERRORLEVEL% was '$status', expected $expected_status"
        return 1
    }
    local stray
    for stray in err.txt console.out console.err; do
        [[ ! -s $batch_dir/$stray ]] || {
            echo "$stray holds:"
            od -c "$batch_dir/$stray" | head -n 20
            return 1
        }
    done
}

@test "redirections, pipes, arguments and a full device, as cmd.exe makes them" {
    local lands expected_status line batch_count=0
    while read -r lands expected_status line; do
        [[ -z $lands || $lands == "#"* ]] && continue
        run_batch_line "$line"
        check_batch_case "$lands" "$expected_status" || {
            echo "in the batch line: $line"
            return 1
        }
    done <<'CASES'
# lands   status   the batch file's line
banner    0        "%BANNER%" > out.txt 2> err.txt
banner    0        "%BANNER%" 1> out.txt 2> err.txt
banner    0        "%BANNER%" > out.txt 2>&1
appended  0        >out.txt echo kept& "%BANNER%" >> out.txt 2> err.txt
nothing   0        "%BANNER%" > NUL 2> err.txt
banner    0        "%BANNER%" < NUL > out.txt 2> err.txt
banner    0        call "%BANNER%" > out.txt 2> err.txt
lines     0        "%BANNER%" 2> err.txt | more > out.txt
lines     0        for /f "delims=" %%L in ('"%BANNER%"') do >> out.txt echo %%L
banner    0        "%BANNER%" /? > out.txt 2> err.txt
banner    0        "%BANNER%" "two words" "" ^& ^| ^< ^> ^^ %% > out.txt 2> err.txt
banner    0        "%BANNER%" %PATH% "%PATH%" %~dp0 * ? > out.txt 2> err.txt
banner    0        "%BANNER%" "" > out.txt 2> err.txt
nothing   1        "%BANNER%" > Z:\dev\full 2> err.txt
# As the zip's README.txt runs it, from the folder the zip unpacks to.
banner    0        mkdir bin& copy "%BANNER%" bin >NUL& bin\credit-banner.exe > out.txt 2> err.txt
CASES
}
