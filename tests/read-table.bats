#!/usr/bin/env bats
# scripts/read-table, the one reader of builds.table and of the release contract's tables,
# which CMake, the scripts and the tests all read through: every cell by its column's
# name, so that a copy of builds.table with its columns reordered gives the same answers;
# a malformed table fails, naming its line.

bats_require_minimum_version 1.5.0

setup() {
    source_dir=$BATS_TEST_DIRNAME/..
    reader=$source_dir/scripts/read-table
    export LC_ALL=C
}

# Writes a copy of builds.table into $1 with the first two columns of every section
# swapped, in its header and in each of its rows, as a developer might reorder them.
swapped_table() {
    awk -F '|' -v OFS='|' '
        /^\[/ || /^[ \t]*$/ || (/^#/ && !/\|/) { print; next }
        /^#/ { sub(/^#/, ""); t = $1; $1 = $2; $2 = t; print "#" $0; next }
        { t = $1; $1 = $2; $2 = t; print }' "$source_dir/builds.table" >"$1"
    ! cmp -s "$source_dir/builds.table" "$1" || {
        echo "the copy has the columns in the same order"
        return 1
    }
}

@test "with its columns reordered, builds.table gives the same JSON and the same columns by name" {
    local copy=$BATS_TEST_TMPDIR/builds.table
    swapped_table "$copy"
    run -0 "$reader" "$source_dir/builds.table"
    local json=$output
    [[ $(jq '.builds | length' <<<"$json") -gt 1 && $(jq -r '.boots[0].kernel' <<<"$json") == linux-image-* ]]
    run -0 "$reader" "$copy"
    diff <(printf '%s\n' "$json") <(printf '%s\n' "$output")
    local selection
    for selection in "builds build kind formats to\ test" "boots device\ tree build kernel" \
        "tools package command" "release\ tools role tool"; do
        eval "set -- $selection"
        diff <("$reader" "$source_dir/builds.table" "$@") <("$reader" "$copy" "$@")
    done
}

@test "a column renamed, and asked for by its new name, gives the same cells" {
    local copy=$BATS_TEST_TMPDIR/builds.table
    sed 's/| ELF machine  /| ELF target   /' "$source_dir/builds.table" >"$copy"
    run ! cmp -s "$source_dir/builds.table" "$copy"
    diff <("$reader" "$source_dir/builds.table" builds build "ELF machine") <("$reader" "$copy" builds build "ELF target")
    run -1 "$reader" "$copy" builds "ELF machine"
}

@test "CMake reads each build's row, the tools' packages and the release tools alike from the reordered table" {
    local tree=$BATS_TEST_TMPDIR/tree original=$BATS_TEST_TMPDIR/original
    # What CMake's reader answers, for each build, in a tree of its own.
    # shellcheck disable=SC2016  # CMake's code, which CMake expands
    local script='
        cmake_minimum_required(VERSION 3.25)
        include(${TREE}/cmake/common/build-table.cmake)
        include(${TREE}/cmake/common/release-tools.cmake)
        foreach(build IN ITEMS default static static-arm64 windows)
            build_table_read_build(${build})
            foreach(column IN LISTS CREDIT_BANNER_COLUMNS)
                string(TOUPPER "${column}" variable)
                string(REPLACE " " "_" variable "${variable}")
                message(NOTICE "${build} ${column}: ${CREDIT_BANNER_${variable}}")
            endforeach()
        endforeach()
        build_table_tool_package(git git_package)
        build_table_first_build_with(formats msi msi_build)
        message(NOTICE "git: ${git_package}; msi: ${msi_build}")
        release_tools_of("rpm;zip" tools roles)
        foreach(tool role IN ZIP_LISTS tools roles)
            message(NOTICE "release tool ${tool}: ${role}")
        endforeach()'
    for copy in "$original" "$tree"; do
        mkdir -p "$copy/scripts"
        cp -R "$source_dir/cmake" "$copy/"
        cp "$reader" "$copy/scripts/"
        chmod -R u+w "$copy"
        printf '%s\n' "$script" >"$copy/answers.cmake"
    done
    cp "$source_dir/builds.table" "$original/"
    swapped_table "$tree/builds.table"
    run -0 --separate-stderr cmake -DTREE="$original" -P "$original/answers.cmake"
    [[ $stderr == *"static ELF machine: Advanced Micro Devices X86-64"* &&
        $stderr == *"git: git; msi: windows"* &&
        $stderr == *"release tool rpmbuild: the builder of the RPM package"* ]] || {
        echo "CMake's answers are not the table's: $stderr"
        return 1
    }
    local answers=$stderr
    run -0 --separate-stderr cmake -DTREE="$tree" -P "$tree/answers.cmake"
    diff <(printf '%s\n' "$answers") <(printf '%s\n' "$stderr")
}

@test "a row's cells are taken by the header's names, and the optional columns it leaves out are empty" {
    printf '%s\n' '# a comment | with a bar, before any section' '' '[one]' '# a note' \
        '# name  | value | note?  | more?' 'first  | 1     | n      | m' 'second | 2' \
        'third  |       | only n' '' '[two]' '# x | y' 'a | b' >"$BATS_TEST_TMPDIR/t"
    run -0 "$reader" "$BATS_TEST_TMPDIR/t" one more name note value
    [[ $output == $'m|first|n|1\n|second||2\n|third|only n|' ]] || {
        echo "read: $output"
        return 1
    }
    run -0 "$reader" "$BATS_TEST_TMPDIR/t"
    [[ $(jq -c . <<<"$output") == '{"one":[{"more":"m","name":"first","note":"n","value":"1"},{"more":"","name":"second","note":"","value":"2"},{"more":"","name":"third","note":"only n","value":""}],"two":[{"x":"a","y":"b"}]}' ]] || {
        echo "JSON: $output"
        return 1
    }
}

@test "a text column keeps its cells as written: their indent, a bar and blanks at the end" {
    printf '%s\n' '[t]' '# name | text>' 'a |   indented | with a bar' 'b |' 'c | ends in blanks  ' \
        'd |no blank' >"$BATS_TEST_TMPDIR/t"
    run -0 "$reader" "$BATS_TEST_TMPDIR/t" t text name
    [[ $output == $'  indented | with a bar|a\n|b\nends in blanks  |c\nno blank|d' ]] || {
        echo "read: $output"
        return 1
    }
    run -0 "$reader" "$BATS_TEST_TMPDIR/t"
    [[ $(jq -c '.t[0]' <<<"$output") == '{"name":"a","text":"  indented | with a bar"}' ]] || {
        echo "JSON: $output"
        return 1
    }
}

@test "a malformed table, or a question about what it does not have, fails and says where" {
    local cases=(
        # the table's lines, "/" between them; the question; what it must say
        "[a]/# x | y/1 | 2 | 3;a x;t:3: [a]'s row has 3 cells, not the 2 its header names: 1 | 2 | 3"
        "[a]/# x | y/1;a x;t:3: [a]'s row has 1 cells, not the 2 its header names: 1"
        "[a]/# x | y | z? | w?/1;a x;t:3: [a]'s row has 1 cells, not the 2 to 4 its header names: 1"
        "[a]/# x | y/1 | 2/# x | y/3 | 4;a x;t:4: a header after [a]'s rows"
        "[a]/# x | x/1 | 2;a x;t:2: the header names the column 'x' twice"
        "[a]/# x |  | z/1 | 2 | 3;a x;t:2: the header has a column with no name"
        "[a]/# x? | y/1 | 2;a x;t:2: a column marked '?' comes before one that is not"
        "[a]/1 | 2;a x;t:2: a row before any header of [a]"
        "[a]/# x | y/1 | 2/[a]/# x | y/3 | 4;a x;t:4: a second [a] section"
        "[a]/# x> | y/1 | 2;a x;t:2: a text column, marked '>', comes before another"
        "[a]/# x | y?>/1 | 2;a x;t:2: a text column, marked '>', is not optional"
        "[a]/# x | y>/1;a x;t:3: [a]'s row has 1 cells, not the 2 its header names: 1"
        "[a]/# x | y/1 | 2;b x;t has no [b] table: a"
        "[a]/# x | y/1 | 2;a z;t's [a] has no column 'z': x, y"
    )
    local case table_lines question said words
    cd "$BATS_TEST_TMPDIR"
    for case in "${cases[@]}"; do
        IFS=';' read -r table_lines question said <<<"$case"
        tr / '\n' <<<"$table_lines" >t
        read -ra words <<<"$question"
        run --separate-stderr "$reader" t "${words[@]}"
        [[ $status -eq 1 && -z $output && $stderr == "read-table: $said" ]] || {
            echo "for the table '$table_lines' asked '$question': status $status, output '$output', said '$stderr', not '$said'"
            return 1
        }
        # The whole table, asked for as JSON, fails alike where the table itself is wrong.
        if [[ $said == t:* ]]; then
            run --separate-stderr "$reader" t
            [[ $status -eq 1 && -z $output && $stderr == "read-table: $said" ]] || {
                echo "for the table '$table_lines' as JSON: status $status, said '$stderr'"
                return 1
            }
        fi
    done
}

@test "the scripts and CMake fail, naming the line, on a builds.table whose row lacks a cell" {
    local tree=$BATS_TEST_TMPDIR/tree
    mkdir -p "$tree/scripts"
    cp -R "$source_dir/cmake" "$tree/"
    cp "$reader" "$source_dir/scripts/build-table.bash" "$tree/scripts/"
    chmod -R u+w "$tree"
    # The last cell of static's row taken away.
    awk '!cut && /^static  / { sub(/\|[^|]*$/, ""); cut = 1 } { print }' "$source_dir/builds.table" >"$tree/builds.table"
    local line
    line=$(grep -m1 -n '^static  ' "$tree/builds.table" | cut -d: -f1)
    # shellcheck disable=SC2016  # the code of the shell it starts
    run --separate-stderr bash -c 'source "$1/scripts/build-table.bash" && read_builds' _ "$tree"
    [[ $status -ne 0 && $stderr == *"builds.table:$line: [builds]'s row has 16 cells, not the 17 its header names"* ]] || {
        echo "the scripts' reader: status $status: $stderr"
        return 1
    }
    # shellcheck disable=SC2016  # the code of the shell it starts
    run --separate-stderr bash -c 'source "$1/scripts/build-table.bash" && tools_installed static' _ "$tree"
    [[ $status -ne 0 ]] || {
        echo "tools_installed passed on a table it could not read: $output"
        return 1
    }
    printf '%s\n' "include($tree/cmake/common/build-table.cmake)" 'build_table_read_build(default)' >"$tree/read.cmake"
    run --separate-stderr cmake -P "$tree/read.cmake"
    # CMake breaks its messages into lines.
    stderr=$(tr -s ' \n' '  ' <<<"$stderr")
    [[ $status -ne 0 && $stderr == *"builds.table:$line: [builds]'s row has 16 cells"* ]] || {
        echo "CMake's reader: status $status: $stderr"
        return 1
    }
}
