#!/usr/bin/env bats
# The build's record is written as JSON by cmake/configure/write-record.py, from the
# settings cmake/configure/record-json.cmake gathers: every value, whatever it holds, is
# read back as it was given, the values only generation knows are filled in as strings
# and arrays, and a setting it cannot place fails, saying why.

bats_require_minimum_version 1.5.0

setup() {
    source_dir=$BATS_TEST_DIRNAME/..
    writer=$source_dir/cmake/configure/write-record.py
    export LC_ALL=C
}

@test "each kind of value is written where its path says, members in the order of their names" {
    run -0 /usr/bin/python3 -I "$writer" --string b=text --number a/n=-12 --null c \
        --list d --append d=one --append d= --list e --string e/0/x=1 --string e/1/x=2 --list f
    jq -e . <<<"$output" >/dev/null
    diff <(jq -cS . <<<"$output") - <<<'{"a":{"n":-12},"b":"text","c":null,"d":["one",""],"e":[{"x":"1"},{"x":"2"}],"f":[]}'
    # Sorted as they are written, not only as jq sorts them.
    [[ $(grep -o '^  "[a-z]"' <<<"$output" | tr -d ' "' | tr -d '\n') == abcdef ]]
}

@test "a value holding quotes, backslashes, line ends, '=' and other scripts is read back as given" {
    local value=$'say "hi"\\n\tto=all\nof ünïcödé; \\'
    run -0 /usr/bin/python3 -I "$writer" --string "a b/c=$value"
    [[ $(jq -j '."a b".c' <<<"$output") == "$value" ]]
}

@test "a setting the record cannot hold fails, saying why" {
    local failed="" case expected
    # Each row: the settings, then what the failure must say.
    while IFS='|' read -r case expected; do
        eval "set -- $case"
        run /usr/bin/python3 -I "$writer" "$@"
        if ((status != 1)) || [[ $output != *"$expected"* || -n ${lines[1]:-} ]]; then
            failed+="  $case: status $status: $output"$'\n'
        fi
    done <<'EOF'
--string a=1 --string a=2|'a' is given twice
--list t --string t/1/x=1|t/1/x': 1 is not the next item of its array
--list t --string t/x=1|t/x': x is not the next item of its array
--number n=5x|'n': '5x' is not a whole number
--number n=|'n': '' is not a whole number
--bogus a|'--bogus' is no setting
--string|--string is given no value
--string a|--string 'a' is not PATH=VALUE
--string a=1 --append a=2|'a' is no array
--append nowhere=2|'nowhere' is no array
--string a//b=1|'a//b' names no member
--string =1|'' names no member
--string a=1 --string a/b=2|'a/b': a holds no members
--string e/0/x=1|'e/0/x': e is no array (--list makes one)
--string 0=1|'0': the record is no array (--list makes one)
--generated e|--generated 'e' is not PATH=VALUE
EOF
    [[ -z $failed ]] || {
        printf 'write-record.py let these pass, or failed saying something else:\n%s' "$failed"
        return 1
    }
}

@test "CMake's record, through record-json.cmake and file(GENERATE), holds every value and the objects as given" {
    local project=$BATS_TEST_TMPDIR/project value=$'a;b "c" \\d'
    mkdir "$project"
    touch "$project/one.cpp" "$project/two.cpp"
    # shellcheck disable=SC2016  # CMake's code, which CMake expands
    printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(record LANGUAGES CXX)' \
        'add_library(parts STATIC one.cpp two.cpp)' \
        "include($source_dir/cmake/configure/record-json.cmake)" \
        'record_set(--string value "${VALUE}")' 'record_set_list(list "${ITEM}" x "")' \
        'record_set(--generated file "$<TARGET_FILE_NAME:parts>")' \
        'record_set(--generated-list objects "$<TARGET_OBJECTS:parts>")' \
        'record_json(record)' 'file(GENERATE OUTPUT record.json CONTENT "${record}")' \
        >"$project/CMakeLists.txt"
    run "${CMAKE_COMMAND:-cmake}" -S "$project" -B "$project/build" "-DVALUE=$value" "-DITEM=${value#*;}"
    echo "$output"
    ((status == 0))
    local record=$project/build/record.json
    [[ $(jq -j .value "$record") == "$value" ]]
    diff <(jq -c .list "$record") <(jq -cn --arg v "${value#*;}" '[$v, "x", ""]')
    [[ $(jq -r '.objects | length' "$record") == 2 ]]
    [[ $(jq -r '.objects[]' "$record" | xargs -n1 basename | sort | xargs) == "one.cpp.o two.cpp.o" ]]
    [[ $(jq -r .file "$record") == libparts.a ]]
    # Nothing compiled is left in the source tree.
    [[ -z $(find "$source_dir/cmake" -name __pycache__) ]]
}

@test "configuring fails, saying so, where the record cannot be written" {
    local project=$BATS_TEST_TMPDIR/project
    mkdir "$project"
    # shellcheck disable=SC2016  # CMake's code, which CMake expands
    printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(record LANGUAGES NONE)' \
        "include($source_dir/cmake/configure/record-json.cmake)" \
        'record_set(--string value 1)' 'record_set(--string value 2)' 'record_json(record)' \
        'file(WRITE ${CMAKE_BINARY_DIR}/written "${record}")' >"$project/CMakeLists.txt"
    run ! "${CMAKE_COMMAND:-cmake}" -S "$project" -B "$project/build"
    echo "$output"
    # CMake wraps its messages' lines: each run of blanks and line ends counts as one.
    [[ $(tr -s ' \n' '  ' <<<"$output") == *"The build's record cannot be written (1): write-record.py: 'value' is given twice"* ]]
    [[ ! -e $project/build/written ]]
}
