#!/usr/bin/env bats
# scripts/lint, run in a throwaway git repository that holds it, the files it reads and a
# clean script and C++ source: with nothing added it finds nothing, and each row of the
# hostile table below adds a file that it must fail on, or, where the row says so, pass.
# Needs lint's tools (builds.table's lint); where they are not installed the cases are
# skipped, as CI installs them.

bats_require_minimum_version 1.5.0

# Each case: what the file is, whether lint must fail or pass, the file's path, its mode
# in the working tree (and, with "index", in git's index alone), and its content, as a
# format of printf.
# shellcheck disable=SC2016  # what the files hold, $1 and all
cases=(
    'an executable without "#!" line, with a finding of shellcheck | fails | tools/greet | 755 | echo Hello, $1\n'
    'an executable without "#!" line, with bash syntax, which sh lacks | fails | tools/check | 755 | if [[ -n "$1" ]]; then echo "$1"; fi\n'
    'a file git makes executable, without "#!" line, with a finding | fails | tools/index-only | 644 index | echo Hello, $1\n'
    'an executable without "#!" line that shellcheck passes as sh | passes | tools/fine | 755 | echo "Hello, $1"\n'
    'an executable holding a NUL byte, which no shell runs | passes | tools/blob | 755 | \177ELF\002\001\001\000\000\000\n'
    'a text file without "#!" line, not executable | passes | notes/plan | 644 | echo Hello, $1\n'
    'an executable whose "#!" line names no interpreter, with a finding | fails | tools/bare | 755 | #!\necho Hello, $1\n'
    'a script whose "#!" line names sh, with a finding | fails | tools/named | 755 | #!/bin/sh\necho Hello, $1\n'
    'a script whose "#!" line names Python | passes | tools/python | 755 | #!/usr/bin/python3\nprint("Hello")\n'
    'a .sh file with CR LF line ends | fails | tools/crlf.sh | 644 | #!/bin/sh\r\necho "Hello"\r\n'
    'a script run by env bash, with a finding | fails | tools/env-bash | 755 | #!/usr/bin/env bash\necho Hello, $1\n'
    'a script run by env sh, with a finding | fails | tools/env-sh | 755 | #!/usr/bin/env sh\necho Hello, $1\n'
    'a script run by env dash, with a finding | fails | tools/env-dash | 755 | #!/usr/bin/env dash\necho Hello, $1\n'
    'a test run by env bats, with a finding | fails | tools/env-bats | 755 | #!/usr/bin/env bats\necho Hello, $1\n'
    'a script run by env -S bash -e, with a finding | fails | tools/env-split | 755 | #!/usr/bin/env -S bash -e\necho Hello, $1\n'
    'a script run by env -Sbash, with a finding | fails | tools/env-split-joined | 755 | #!/usr/bin/env -Sbash -e\necho Hello, $1\n'
    'a script run by env --split-string=bash, with a finding | fails | tools/env-split-long | 755 | #!/usr/bin/env --split-string=bash -e\necho Hello, $1\n'
    'a script run by env -i with a setting, then bash, with a finding | fails | tools/env-settings | 755 | #!/bin/env -i LC_ALL=C bash\necho Hello, $1\n'
    'a script run by env -u NAME bash, with a finding | fails | tools/env-unset | 755 | #!/usr/bin/env -u HOME bash\necho Hello, $1\n'
    'a file run by env python3 | passes | tools/env-python | 755 | #!/usr/bin/env python3\nprint("Hello")\n'
)

setup() {
    export LC_ALL=C
    local source=$BATS_TEST_DIRNAME/..
    # shellcheck source=scripts/build-table.bash
    source "$source/scripts/build-table.bash"
    if [[ -n $(missing_tools lint) ]]; then
        skip "lint's tools are not installed: $(tools_installed lint)"
    fi
    # The repository that every case starts from: lint, what it reads, and one clean file
    # of each kind that it checks.
    base=$BATS_TEST_TMPDIR/base
    mkdir -p "$base/scripts" "$base/src" "$base/.reuse" "$base/LICENSES"
    cp "$source/scripts/lint" "$source/scripts/build-table.bash" "$source/scripts/caller-settings.bash" "$source/scripts/read-table" "$base/scripts/"
    cp "$source/builds.table" "$source/.shellcheckrc" "$source/.clang-format" "$base/"
    cp "$source/.reuse/dep5" "$base/.reuse/"
    cp "$source/LICENSES/MIT.txt" "$base/LICENSES/"
    # shellcheck disable=SC2016  # what the script holds
    printf '#!/bin/sh\necho "Hello, $1"\n' >"$base/scripts/hello"
    chmod 755 "$base/scripts/hello"
    cp "$source/src/main.cpp" "$base/src/"
    git -C "$base" init --quiet
    git -C "$base" add .
}

# Copies the base repository to $1 and adds to it the file of case $2.
make_case() {
    local repository=$1 what expected path mode content
    IFS='|' read -r what expected path mode content <<<"${cases[$2]}"
    read -r path <<<"$path"
    read -r mode index <<<"$mode"
    cp -a "$base" "$repository"
    mkdir -p "$(dirname "$repository/$path")"
    # The content is printf's format, which the table gives as it is.
    # shellcheck disable=SC2059
    printf "${content# }" >"$repository/$path"
    chmod "$mode" "$repository/$path"
    git -C "$repository" add "$path"
    if [[ $index == index ]]; then
        git -C "$repository" update-index --chmod=+x "$path"
    fi
}

@test "lint finds nothing in the clean repository" {
    run "$base/scripts/lint"
    if ((status != 0)); then
        echo "lint failed on the clean repository:"
        echo "$output"
        return 1
    fi
}

@test "lint fails on each file of the hostile table that it must fail on, and passes the others" {
    local case what expected path failed=0
    for case in "${!cases[@]}"; do
        IFS='|' read -r what expected path _ <<<"${cases[case]}"
        what=${what%"${what##*[! ]}"} expected=${expected// /} path=${path// /}
        make_case "$BATS_TEST_TMPDIR/case-$case" "$case"
        run "$BATS_TEST_TMPDIR/case-$case/scripts/lint"
        if [[ $expected == fails ]] && ((status == 0)); then
            echo "lint passed $what ($path):"
            failed=1
        elif [[ $expected == fails && $output != *"$path"* ]]; then
            echo "lint failed on $what, but named no $path:"
            failed=1
        elif [[ $expected == passes ]] && ((status != 0)); then
            echo "lint failed on $what ($path), which it must pass:"
            failed=1
        else
            continue
        fi
        printf '    %s\n' "${lines[@]}"
    done
    ((failed == 0))
}
