#!/usr/bin/env bats
# The exit statuses that the manual page and the README give are those the behaviour table
# (tests/fixtures/behaviour) holds the program to: each case the table says a document
# names is found there by its phrase, in a paragraph of the page's EXIT STATUS, or a
# sentence of the README's "Exit status", that gives the case's statuses on Linux and on
# Windows and no others; and the documents give every status of the table, and no other.
# And each case of the table is one that a behaviour test runs, so that the table claims
# nothing that no test holds the program to.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

# Prints the paragraphs of the rendered manual page's EXIT STATUS, one a line, without
# the page's footer.
page_units() {
    groff -man -T ascii -rLL=2000n -rHY=0 "${BANNER_MAN_PAGE:?}" | sed -e 's/.\x08//g' |
        awk '/^EXIT STATUS$/ { on = 1; next } on && /^[A-Z]/ { on = 0 } on && !/CREDIT-BANNER\(1\) *$/' |
        paragraphs
}

# Prints the sentences of the README's "Exit status", one a line.
readme_units() {
    awk '/^## Exit status$/ { on = 1; next } on && /^## / { on = 0 } on' "$BANNER_SOURCE_DIR/README.md" |
        paragraphs | sed 's/\. /.\n/g'
}

# Joins each paragraph of standard input, which blank lines part, into one line of single
# blanks.
paragraphs() {
    awk 'NF { text = text " " $0; next } { if (text != "") print text; text = "" } END { if (text != "") print text }' |
        tr -s ' \t' '  ' | sed 's/^ //'
}

# Prints the whole numbers of standard input, each once, in order.
statuses_in() {
    grep -o -E '\b[0-9]+\b' | sort -n -u | xargs
}

# Checks the units of a document, one a line in the file $2, against the behaviour table's
# column $1, which gives each case's phrase there.
check_document() {
    local column=$1 units=$2 case phrase linux windows wanted found all_table="" failed=0
    while IFS= read -r case; do
        linux=$(behaviour_cell "$case" Linux) && windows=$(behaviour_cell "$case" Windows) &&
            phrase=$(behaviour_cell "$case" "$column") || return
        all_table+=" $linux $windows"
        [[ $phrase != - ]] || continue
        wanted=$(printf '%s\n' "$linux" "$windows" | statuses_in)
        found=$(grep -F -- "$phrase" "$units" || true)
        if [[ -z $found ]]; then
            echo "the $column does not say \"$phrase\", for the case \"$case\""
            failed=1
            continue
        fi
        while IFS= read -r unit; do
            if [[ $(statuses_in <<<"$unit") != "$wanted" ]]; then
                echo "the $column gives the case \"$case\" the statuses $(statuses_in <<<"$unit"), not $wanted:"
                echo "  $unit"
                failed=1
            fi
        done <<<"$found"
    done < <(behaviour_cases)
    if [[ $(statuses_in <"$units") != $(statuses_in <<<"$all_table") ]]; then
        echo "the $column gives the statuses $(statuses_in <"$units"), the behaviour table $(statuses_in <<<"$all_table")"
        failed=1
    fi
    ((failed == 0)) || {
        echo "what the $column says:"
        cat "$units"
        return 1
    }
}

@test "the manual page gives each case of the behaviour table its statuses" {
    page_units >"$BATS_TEST_TMPDIR/page"
    check_document "manual page" "$BATS_TEST_TMPDIR/page"
}

@test "the README gives each case of the behaviour table its statuses" {
    readme_units >"$BATS_TEST_TMPDIR/readme"
    check_document README "$BATS_TEST_TMPDIR/readme"
}

@test "each case of the behaviour table is run by a behaviour test" {
    local case failed=0
    while IFS= read -r case; do
        grep -q -F -- "$case" "$BATS_TEST_DIRNAME"/{output,arguments,environment,stdin,stdout,shared-output}.bats || {
            echo "no behaviour test runs the case \"$case\""
            failed=1
        }
    done < <(behaviour_cases)
    ((failed == 0))
}
