#!/usr/bin/env bats
# The documents say what builds.table and the top CMakeLists.txt say, where they repeat
# it for their readers: the packages their install commands name, and the program's one
# description (documented-builds.bats holds their lists of builds to the table).

bats_require_minimum_version 1.5.0

setup() {
    source_dir=$BATS_TEST_DIRNAME/..
    reader=$source_dir/scripts/read-table
    export LC_ALL=C
}

# Prints the given columns of the table's [section], as read-table does.
table() {
    "$reader" "$source_dir/builds.table" "$@"
}

@test "every package that a document's apt-get install names is one that builds.table names" {
    local known document line package unknown=()
    known=$({
        table tools package
        table builds "to build" "to test" | tr -s '| ' '\n'
    } | sed 's/:.*//' | grep -v '^$' | sort -u)
    for document in README.md doc/developing.md doc/releasing.md; do
        # Each install command, joined with the line it may run on to.
        while read -r line; do
            for package in $line; do
                grep -qx -- "$package" <<<"$known" || unknown+=("$document: $package")
            done
        done < <(tr '\n' ' ' <"$source_dir/$document" | grep -oE 'apt-get install [a-z0-9 .+-]+' |
            sed 's/^apt-get install //')
    done
    ((${#unknown[@]} == 0)) || {
        printf 'named in an install command, but not in builds.table: %s\n' "${unknown[@]}"
        return 1
    }
}

@test "the README, the manual page and the Debian package's contract give the program's one description" {
    local description
    description=$(sed -n 's/^ *DESCRIPTION "\(.*\)"$/\1/p' "$source_dir/CMakeLists.txt")
    [[ -n $description ]] || {
        echo "the top CMakeLists.txt declares no description"
        return 1
    }
    grep -qF -- "\`credit-banner\`: $description." "$source_dir/README.md" || {
        echo "the README does not say '$description'"
        return 1
    }
    grep -qxF -- 'credit-banner \- @PROJECT_DESCRIPTION@' "$source_dir/man/credit-banner.1.in" || {
        echo "the manual page's NAME is not the description"
        return 1
    }
    grep -qE "^Description +\| $description\$" "$source_dir/packaging/release-contract/deb-control" || {
        echo "the release contract gives the .deb another description than '$description'"
        return 1
    }
}
