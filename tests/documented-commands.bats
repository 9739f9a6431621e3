#!/usr/bin/env bats
# Every block of commands in the README and the guides says, on the line before it, which
# files run its commands (<!-- run by: FILE... -->), or why the tests cannot run them here
# (<!-- not run by the tests: REASON -->). A block that says neither, or that names a file
# which does not hold each of its commands, fails here; so a command added to a document
# is either run by a test or marked as one that cannot be. The guides' commands that no
# other test runs (two builds, and the formatting of a source) are run here, as written.

bats_require_minimum_version 1.5.0

setup() {
    source_dir=$(cd "$BATS_TEST_DIRNAME/.." && pwd)
    export LC_ALL=C
}

# The documents, as paths below the source tree.
documents() {
    (cd "$source_dir" && printf '%s\n' README.md doc/*.md)
}

# Prints each command of the fenced blocks of the Markdown file $1, but those of text (what
# a program prints), one a line: its line number, the marker before its block (the
# comment's text, empty where there is none) and the command, "|" between them. A line
# that ends in "\" is joined with the next.
block_commands() {
    awk '
        !inside && /^```/ {
            inside = 1; language = substr($0, 4); start = NR; marker = ""
            if (previous ~ /^<!-- .* -->$/) { marker = previous; sub(/^<!-- /, "", marker); sub(/ -->$/, "", marker) }
            next
        }
        inside && /^```$/ { inside = 0; next }
        inside && language != "text" {
            line = $0
            if (pending != "") { line = pending " " line; pending = "" }
            if (line ~ /\\$/) { pending = substr(line, 1, length(line) - 1); next }
            if (line !~ /^[ \t]*$/) print start "|" marker "|" line
            next
        }
        { previous = $0 }' "$1"
}

# Prints the extended regular expression that a line of a test or script matches when it
# runs the documented command $1 with only what stands for the reader's own (a placeholder
# such as <version> or FOLDER, a path, a build's name) given as the test's: its comment
# and its optional parts ([...]) left out, the command's path in the tree given any prefix
# and quotes, and the options and words kept as they are.
command_pattern() {
    local command=$1 word words pattern="" seen_command=""
    local -A builds=()
    for word in $("$source_dir/scripts/read-table" "$source_dir/builds.table" builds build); do
        builds[$word]=1
    done
    command=$(sed -E 's/ +#.*$//; s/ \[[^]]*\]//g' <<<"$command")
    read -ra words <<<"$command"
    for word in "${words[@]}"; do
        [[ -z $pattern || $word == sudo ]] || pattern+='[[:space:]]+'
        if [[ -z $seen_command && $word == sudo ]]; then
            # The tests run as the user they are, the commands for root as root.
            continue
        elif [[ -z $seen_command && $word =~ ^[A-Z_][A-Z0-9_]*= ]]; then
            pattern+="${word%%=*}=[^[:space:]]+"
        elif [[ -z $seen_command ]]; then
            seen_command=1
            pattern+="[^[:space:]]*$(literal "$word")[\"'}]*"
        elif [[ $word != -* && ($word == *[/~.\<]* || -n ${builds[$word]-} ||
            $word =~ ^[A-Z][A-Z-]*[A-Z]$) ]]; then
            pattern+='[^[:space:]]+'
        else
            pattern+="[\"']?$(literal "$word")[\"']?"
        fi
    done
    printf '%s\n' "$pattern"
}

# Prints $1 with every character that an extended regular expression reads otherwise escaped.
# shellcheck disable=SC2001  # a class of characters, each replaced by itself escaped
literal() {
    sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1"
}

# Succeeds where one of the files $3... (paths below the tree $1) holds the documented
# command $2: a line, with its continuations joined, that matches its pattern, or that
# holds its words as the document gives them (as a test that holds the document to them).
held_by() {
    local tree=$1 command=$2 part file joined verbatim
    shift 2
    verbatim=$(sed -E 's/ +#.*$//; s/[[:space:]]+/ /g; s/ $//' <<<"$command")
    for file in "$@"; do
        joined=$(sed -e ':more' -e '/\\$/{N;s/\\\n//;b more' -e '}' "$tree/$file")
        grep -qF -- "$verbatim" <<<"$joined" && return 0
        # Each command of a list joined with && on its own.
        while IFS= read -r part; do
            [[ -n $part ]] || continue
            grep -qE -- "$(command_pattern "$part")" <<<"$joined" || continue 2
        done <<<"${command// && /$'\n'}"
        return 0
    done
    return 1
}

# The check, of the documents $2... (paths below the tree $1): prints each command whose
# block is not marked, whose marker names a file that is not there, or none that holds the
# command, and fails if there was one.
check_documents() {
    local tree=$1 document number marker command listed files file faults=()
    shift
    for document in "$@"; do
        while IFS='|' read -r number marker command; do
            case $marker in
            "not run by the tests: "?*) ;;
            "run by: "?*)
                # A command of such a block that cannot run here says so in its comment.
                [[ $command != *" # "*"not run by the tests: "?* ]] || continue
                read -ra listed <<<"${marker#run by: }"
                files=()
                for file in "${listed[@]}"; do
                    if [[ -f $tree/$file ]]; then
                        files+=("$file")
                    elif [[ $file != .ci/* || -e $tree/.ci ]]; then
                        faults+=("$document:$number: the marker names $file, which is not there")
                        continue 2
                    fi
                done
                # A source release leaves CI out: what CI alone may run is not checked there.
                if ! held_by "$tree" "$command" "${files[@]}" && ((${#files[@]} == ${#listed[@]})); then
                    faults+=("$document:$number: none of ${files[*]} runs: $command")
                fi
                ;;
            *) faults+=("$document:$number: the block says neither what runs it nor why nothing does: $command") ;;
            esac
        done < <(block_commands "$tree/$document")
    done
    ((${#faults[@]} == 0)) || {
        printf '%s\n' "${faults[@]}"
        return 1
    }
}

@test "every command of the README and the guides is run by the file its block names, or marked as not run" {
    local count
    mapfile -t documents < <(documents)
    count=$(for document in "${documents[@]}"; do block_commands "$source_dir/$document"; done | wc -l)
    ((count > 0)) || {
        echo "the documents give no command at all: the check would check nothing"
        return 1
    }
    check_documents "$source_dir" "${documents[@]}"
}

# Each row: a document of one block, what is on the line before the block, its first
# command, and whether the check passes it. Only the project's own files are named; the
# copy they are in has no .ci, as a source release has none: there a command of a block
# that names CI's file passes where the other files named do not hold it.
judge_cases='
run by: tests/lint.bats                                     | scripts/verify-release --public-key minisign.pub FOLDER | fails
run by: scripts/distcheck                                   | scripts/distcheck                                       | passes
run by: tests/lint.bats                                     | scripts/lint                                            | passes
run by: tests/lint.bats                                     | scripts/lint --fix                                      | fails
run by: tests/source-release.bats                           | scripts/source-release [FOLDER]                         | passes
run by: tests/install.bats                                  | cmake --install build/<build> --prefix DIR              | passes
run by: tests/install.bats                                  | cmake --install build/<build> --component DIR           | fails
run by: scripts/check-reproducible                          | cmake --preset static && cmake --build --preset static  | passes
run by: scripts/check-reproducible                          | cmake --preset static && ctest --preset static          | fails
run by: tests/sign-release.bats                             | sha256sum -c --ignore-missing SHA256SUMS                | passes
run by: tests/sign-release.bats                             | sha256sum -c SHA256SUMS                                 | fails
run by: tests/no-such-test.bats                             | scripts/distcheck                                       | fails
run by: tests/lint.bats                                     | scripts/sign-release FOLDER   # not run by the tests: it needs a key | passes
run by: tests/lint.bats                                     | scripts/sign-release FOLDER   # not run by the tests:  | fails
run by: tests/lint.bats                                     | scripts/sign-release FOLDER   # signs it              | fails
run by: .ci/run                                             | scripts/distcheck                                       | passes
run by:                                                     | scripts/distcheck                                       | fails
not run by the tests: it changes the machine                | sudo apt install ./credit-banner_<version>_amd64.deb    | passes
not run by the tests:                                       | sudo apt install ./credit-banner_<version>_amd64.deb    | fails
                                                            | scripts/distcheck                                       | fails
'

@test "the check fails each block that is unmarked, names no file or a missing one, or names one that does not run its command" {
    local marker command verdict tree=$BATS_TEST_TMPDIR document=doc/case.md
    # Each case is a document in a copy of the files its markers name.
    mkdir "$tree/doc"
    cp -r "$source_dir/tests" "$source_dir/scripts" "$tree/"
    chmod -R u+w "$tree/tests" "$tree/scripts"
    while IFS='|' read -r marker command verdict; do
        [[ -n $verdict ]] || continue
        marker=$(sed -E 's/^ +| +$//g' <<<"$marker") command=$(sed -E 's/^ +| +$//g' <<<"$command")
        verdict=${verdict// /}
        {
            echo "Run this:"
            echo
            [[ -z $marker ]] || echo "<!-- $marker -->"
            echo '```sh'
            echo "$command"
            echo '```'
        } >"$tree/$document"
        run check_documents "$tree" "$document"
        if [[ ($verdict == passes && $status -ne 0) || ($verdict != passes && $status -ne 1) ]]; then
            echo "'$marker' before '$command': the check ended with status $status: $output"
            return 1
        fi
    done <<<"$judge_cases"
}

@test "a block of what a program prints needs no marker, and a block of commands after one does" {
    local document=$BATS_TEST_TMPDIR/case.md
    printf '%s\n' '```text' 'scripts/distcheck' '```' >"$document"
    [[ -z $(block_commands "$document") ]]
    printf '%s\n' '```text' 'it printed' '```' '```sh' 'scripts/distcheck' '```' >"$document"
    [[ $(block_commands "$document") == '4||scripts/distcheck' ]]
    # shellcheck disable=SC1003  # the backslash that continues the line
    printf '%s\n' '```sh' 'scripts/publish-repositories \' '    --url URL A B' '```' >"$document"
    [[ $(block_commands "$document") == '1||scripts/publish-repositories      --url URL A B' ]]
}

# Runs the commands $2... in the source tree, each with the build folder build/$1 of the
# documents in the test's scratch, and with DESTDIR for an install, so that nothing is
# written outside the scratch.
run_in_scratch() {
    local folder=$1 command scratch
    shift
    scratch=$(printf %q "$BATS_TEST_TMPDIR/$folder")
    for command in "$@"; do
        command=${command//build\/$folder/$scratch}
        (cd "$source_dir" && DESTDIR=$BATS_TEST_TMPDIR/root bash -euo pipefail -c "$command") >>"$BATS_TEST_TMPDIR/log" 2>&1 || {
            echo "$command failed:"
            cat "$BATS_TEST_TMPDIR/log"
            return 1
        }
    done
}

# Whether the ELF file $1 holds a symbol table and debugging information.
has_symbols() {
    readelf -S "$1" | grep -q ' \.symtab ' && readelf -S "$1" | grep -q ' \.debug_info '
}

@test "the packager's build of the guide installs the program into sbin, stripped, and it prints the banner" {
    local block commands
    block=$(block_commands "$source_dir/doc/releasing.md" | grep -F '|cmake -B build/mine ' | cut -d'|' -f1)
    commands=$(block_commands "$source_dir/doc/releasing.md" | awk -F '|' -v block="$block" '$1 == block { print $3 }')
    [[ $commands == 'cmake -B build/mine -DCMAKE_INSTALL_BINDIR=sbin && cmake --build build/mine
cmake --install build/mine --prefix /usr --strip' ]] || {
        echo "the guide's packager's build is not the one this test knows: $commands"
        return 1
    }
    mapfile -t commands <<<"$commands"
    run_in_scratch mine "${commands[@]}"
    local installed=$BATS_TEST_TMPDIR/root/usr/sbin/credit-banner
    [[ -x $installed && ! -e $BATS_TEST_TMPDIR/root/usr/bin ]] || {
        find "$BATS_TEST_TMPDIR/root"
        return 1
    }
    "$installed" | cmp "$BATS_TEST_DIRNAME/fixtures/banner.txt" -
    if has_symbols "$installed"; then
        echo "$installed keeps its symbols"
        return 1
    fi
    [[ -f $BATS_TEST_TMPDIR/root/usr/share/man/man1/credit-banner.1 ]]
}

@test "the guide's build for a debugger keeps the executable's symbols, and it prints the banner" {
    local command executable=$BATS_TEST_TMPDIR/debug/src/credit-banner
    # The backquoted command of the guide's sentence on it, which may run on to the next line.
    # shellcheck disable=SC2016  # the document's backquotes
    command=$(tr '\n' ' ' <"$source_dir/doc/developing.md" | grep -o '`cmake -B build/debug [^`]*`' | tr -d '`' | tr -s ' ')
    [[ $command == 'cmake -B build/debug -DCMAKE_BUILD_TYPE=Debug && cmake --build build/debug' ]] || {
        echo "the guide's build for a debugger is not the one this test knows: $command"
        return 1
    }
    run_in_scratch debug "$command"
    "$executable" | cmp "$BATS_TEST_DIRNAME/fixtures/banner.txt" -
    has_symbols "$executable"
}

@test "the guide's command that formats a source in place formats it as the lint wants it" {
    local command source=$BATS_TEST_TMPDIR/tree/src/main.cpp
    command -v clang-format >/dev/null || skip "clang-format, a tool of scripts/lint, is not installed"
    # shellcheck disable=SC2016  # the document's backquotes
    command=$(tr '\n' ' ' <"$source_dir/doc/developing.md" | grep -o '`clang-format -i [^`]*`' | tr -d '`' | tr -s ' ')
    [[ $command == 'clang-format -i --style=file:.clang-format FILE' ]] || {
        echo "the guide's command that formats a source is not the one this test knows: $command"
        return 1
    }
    # The program's source, every line's indent taken off, in a copy of the files it reads.
    mkdir -p "$BATS_TEST_TMPDIR/tree/src"
    cp "$source_dir/.clang-format" "$BATS_TEST_TMPDIR/tree/"
    sed 's/^ *//' "$source_dir/src/main.cpp" >"$source"
    if cmp -s "$source" "$source_dir/src/main.cpp"; then
        echo "the source has no indent to take off"
        return 1
    fi
    read -ra command <<<"${command/FILE/src/main.cpp}"
    (cd "$BATS_TEST_TMPDIR/tree" && "${command[@]}")
    cmp "$source" "$source_dir/src/main.cpp"
}

# The Windows README goes to Windows users in the zip and the installer, and carries no
# markers: what runs each of its commands is written here, a row each, in its order: the
# command as the file gives it, then the file that runs it, or why the tests cannot.
windows_readme_commands='
bin\credit-banner.exe                                             | tests/windows-batch.bats
credit-banner                                                     | tests/msi.bats
msiexec /i @CREDIT_BANNER_ARCHIVE_FOLDER@.msi /qn                 | tests/msi.bats
msiexec /x @CREDIT_BANNER_ARCHIVE_FOLDER@.msi /qn                 | tests/msi.bats
certutil -hashfile @CREDIT_BANNER_ARCHIVE_FOLDER@.zip SHA256      | not run by the tests: under wine, certutil prints no checksum
Get-FileHash @CREDIT_BANNER_ARCHIVE_FOLDER@.zip -Algorithm SHA256 | not run by the tests: wine has no PowerShell that runs it
'

# Prints the commands of the plain-text README $1, one a line: its indented lines, but the
# banner's and those of the table of exit statuses, which are what the program does.
text_commands() {
    sed -n 's/^    \(.*\)$/\1/p' "$1" | grep -vxF -f "$BATS_TEST_DIRNAME/fixtures/banner.txt" |
        grep -vE '^[0-9]+ +[a-z]' || true
}

# The check of the plain-text README $2 of the tree $1 against the rows $3: the same
# commands in the same order, each held by the file its row names, or not run, saying why.
check_text_document() {
    local tree=$1 document=$2 rows=$3 command by faults=()
    diff <(text_commands "$tree/$document") <(sed -E '/^$/d; s/ *\|.*$//' <<<"$rows") >/dev/null ||
        faults+=("$document gives other commands than the table: $(text_commands "$tree/$document" | xargs -0)")
    while IFS='|' read -r command by; do
        [[ -n $command ]] || continue
        command=$(sed -E 's/ +$//' <<<"$command") by=$(sed -E 's/^ +//' <<<"$by")
        case $by in
        "not run by the tests: "?*) ;;
        tests/*) held_by "$tree" "$command" "$by" || faults+=("$document: $by does not run: $command") ;;
        *) faults+=("$document: neither what runs nor why nothing does: $command") ;;
        esac
    done <<<"$rows"
    ((${#faults[@]} == 0)) || {
        printf '%s\n' "${faults[@]}"
        return 1
    }
}

@test "every command of the Windows README is run by the file the table names, or is one that cannot be run here" {
    check_text_document "$source_dir" doc/README-windows.txt.in "$windows_readme_commands"
}

@test "the Windows README's check fails a command added, one the table's file does not run, and one with no reason" {
    local tree=$BATS_TEST_TMPDIR
    mkdir "$tree/doc"
    # Copies of a read-only source tree are read-only too: the test changes them, and a
    # normal user must be able to remove them.
    cp -r "$source_dir/tests" "$tree/"
    chmod -R u+w "$tree/tests"
    install -m 644 "$source_dir/doc/README-windows.txt.in" "$tree/doc/"
    printf '\n    del bin\\credit-banner.exe\n' >>"$tree/doc/README-windows.txt.in"
    run -1 check_text_document "$tree" doc/README-windows.txt.in "$windows_readme_commands"
    install -m 644 "$source_dir/doc/README-windows.txt.in" "$tree/doc/"
    run -1 check_text_document "$tree" doc/README-windows.txt.in "${windows_readme_commands/tests\/windows-batch.bats/tests/lint.bats}"
    run -1 check_text_document "$tree" doc/README-windows.txt.in "${windows_readme_commands/under wine, certutil prints no checksum/}"
    run -0 check_text_document "$tree" doc/README-windows.txt.in "$windows_readme_commands"
}
