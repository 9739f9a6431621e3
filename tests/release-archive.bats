#!/usr/bin/env bats
# The release archive unpacks anywhere into a program that runs, has its checksum file
# beside it, and comes out the same to the byte whoever rebuilds it, wherever and whenever.

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

setup_file() {
    : "${BANNER_ARCHIVE:?BANNER_ARCHIVE must name the release archive}"
}

# Packages the build into the given folder, with the given environment assignments.
make_archive() {
    local folder=$1
    shift
    env "$@" "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" \
        -B "$folder" >"$folder.log" 2>&1 || {
        cat "$folder.log"
        return 1
    }
    [[ -f $folder/$BANNER_ARCHIVE ]] || {
        echo "no $BANNER_ARCHIVE among:"
        ls "$folder"
        return 1
    }
}

# Unpacks the archive in the given folder into a new folder below it, in UTC.
unpack() {
    mkdir "$1/unpacked"
    (cd "$1/unpacked" && TZ=UTC "${CMAKE_COMMAND:-cmake}" -E tar xf "../$BANNER_ARCHIVE")
}

# Lists the archive's entries as "mode owner group name", in the archive's order.
archive_entries() {
    "${CMAKE_COMMAND:-cmake}" -E tar tvf "$1" | awk '{ print $1, $3, $4, $NF }'
}

@test "the release archive holds the executable and its documentation, and it runs" {
    local name=${BANNER_ARCHIVE%.zip} executable documentation
    name=${name%.tar.gz}
    if on_windows; then
        executable=$name/bin/credit-banner.exe
        documentation=$name/README.txt
    else
        executable=$name/bin/credit-banner
        documentation=$name/share/man/man1/credit-banner.1
    fi
    local packages=$BATS_TEST_TMPDIR/packages
    make_archive "$packages"
    unpack "$packages"

    local expected_files notices=$name/${BANNER_NOTICES_DIR:?}/
    notices=${notices/\/.\//\/}
    expected_files=$(printf '%s\n' "$executable" "$documentation" \
        "${notices}THIRD-PARTY-NOTICES.txt" "${notices}credit-banner.cdx.json" | LC_ALL=C sort)
    [[ $(files_below "$packages/unpacked") == "$expected_files" ]] || {
        echo "$BANNER_ARCHIVE holds:"
        files_below "$packages/unpacked"
        return 1
    }

    BANNER_EXE=$packages/unpacked/$executable run_banner
    assert_banner_run
}

@test "the checksum file beside the archive names it, and sha256sum -c accepts it" {
    local packages=$BATS_TEST_TMPDIR/packages checksum
    make_archive "$packages"
    checksum=$packages/$BANNER_ARCHIVE.sha256
    [[ $(<"$checksum") =~ ^[0-9a-f]{64}\ \ ${BANNER_ARCHIVE//./\\.}$ ]] || {
        echo "$checksum holds:"
        cat "$checksum"
        return 1
    }
    (cd "$packages" && sha256sum --check --strict "$BANNER_ARCHIVE.sha256")
}

@test "a rebuild under another umask, time zone, locale and clock is the same to the byte" {
    local first=$BATS_TEST_TMPDIR/first second=$BATS_TEST_TMPDIR/second
    (umask 022 && make_archive "$first" TZ=UTC LC_ALL=C)
    # Past the two-second steps of a zip's times, so that the clock would show.
    sleep 2.1
    (umask 077 && make_archive "$second" TZ=Pacific/Kiritimati LC_ALL=de_DE.UTF-8 LANG=tr_TR.UTF-8)
    cmp "$first/$BANNER_ARCHIVE" "$second/$BANNER_ARCHIVE"
    cmp "$first/$BANNER_ARCHIVE.sha256" "$second/$BANNER_ARCHIVE.sha256"
}

@test "every entry is in name order, owned by 0, with a fixed mode and the SOURCE_DATE_EPOCH time" {
    local packages=$BATS_TEST_TMPDIR/packages entries
    (umask 002 && make_archive "$packages" SOURCE_DATE_EPOCH=1234567890)
    entries=$(archive_entries "$packages/$BANNER_ARCHIVE")
    echo "$entries"
    awk '{ print $4 }' <<<"$entries" | LC_ALL=C sort --check
    # The executable and folders rwxr-xr-x, other files rw-r--r--.
    local mode owner group name expected
    while read -r mode owner group name; do
        case $name in
        */) expected=drwxr-xr-x ;;
        */bin/credit-banner | */bin/credit-banner.exe) expected=-rwxr-xr-x ;;
        *) expected=-rw-r--r-- ;;
        esac
        [[ "$mode $owner $group" == "$expected 0 0" ]] || {
            echo "$name: $mode $owner $group, expected $expected 0 0"
            return 1
        }
    done <<<"$entries"
    grep -qE '^-rwxr-xr-x .*/bin/credit-banner(\.exe)?$' <<<"$entries"

    unpack "$packages"
    while read -r name; do
        [[ $(stat -c %Y "$packages/unpacked/$name") == 1234567890 ]] || {
            echo "$name is not dated SOURCE_DATE_EPOCH: $(stat -c %y "$packages/unpacked/$name")"
            return 1
        }
    done < <(awk '{ print $4 }' <<<"$entries")
}

@test "without SOURCE_DATE_EPOCH, entries are dated from the last commit, or from the version" {
    local packages=$BATS_TEST_TMPDIR/packages expected
    if [[ -e ${BANNER_SOURCE_DIR:?}/.git ]]; then
        expected=$(git -C "$BANNER_SOURCE_DIR" log -1 --format=%ct)
    else
        expected=${BANNER_VERSION_TIME:?}
    fi
    make_archive "$packages" -u SOURCE_DATE_EPOCH
    unpack "$packages"
    [[ $(stat -c %Y "$packages"/unpacked/*/bin) == "$expected" ]]
}

@test "a SOURCE_DATE_EPOCH that is not a number of seconds stops the packaging, unrun" {
    local packages=$BATS_TEST_TMPDIR/packages marker=$BATS_TEST_TMPDIR/marker value
    for value in "yesterday; touch $marker" "1; touch $marker" "\$(touch $marker)" "\`touch $marker\`"; do
        if make_archive "$packages" "SOURCE_DATE_EPOCH=$value"; then
            echo "cpack accepted SOURCE_DATE_EPOCH=$value"
            return 1
        fi
        grep -q "SOURCE_DATE_EPOCH must be a whole number of seconds" "$packages.log" || {
            cat "$packages.log"
            return 1
        }
        [[ ! -e $packages/$BANNER_ARCHIVE ]]
        [[ ! -e $marker ]] || {
            echo "SOURCE_DATE_EPOCH=$value was run by a shell"
            return 1
        }
    done
}

@test "the zip's README is for Windows users, with Windows line ends" {
    on_windows || skip "the Linux archives carry the manual page instead"
    local packages=$BATS_TEST_TMPDIR/packages readme phrase
    make_archive "$packages"
    unpack "$packages"
    readme=$(echo "$packages"/unpacked/*/README.txt)
    # Every line, the last one too, ends with CR LF.
    if [[ $(grep -c $'\r$' "$readme") != "$(wc -l <"$readme")" || $(tail -c 1 "$readme") != "" ]]; then
        echo "README.txt has lines that do not end with CR LF:"
        od -c "$readme" | head -n 20
        return 1
    fi
    for phrase in "credit-banner $BANNER_VERSION" "Program By dovrane" "%ERRORLEVEL%" \
        "certutil -hashfile $BANNER_ARCHIVE SHA256" "Get-FileHash $BANNER_ARCHIVE" \
        "THIRD-PARTY-NOTICES.txt" "credit-banner.cdx.json"; do
        tr -d '\r' <"$readme" | grep -qF -- "$phrase" || {
            echo "README.txt does not say '$phrase'"
            return 1
        }
    done
    # Not the developer's README: no presets, CI or benchmarks.
    if grep -iE 'preset|cmake|bench' "$readme"; then
        echo "README.txt speaks to developers"
        return 1
    fi
}

# The hostile conditions below, each set up by one of these functions: they fill
# case_env with assignments for env, case_options with options for cpack, case_folder
# with the folder to package into and case_time with SOURCE_DATE_EPOCH, empty to unset it. A case whose folder holds an archive of an earlier run
# shows whether a failure leaves it to pass for its own.

# A folder holding links to the system's commands except the given ones, which the case
# gets as its whole PATH.
tools_except() {
    local tools=$case_folder-tools tool
    mkdir -p "$tools"
    cp --recursive --symbolic-link /usr/bin/. "$tools"
    for tool in "$@"; do
        rm -f "$tools/$tool"
    done
    case_env+=("PATH=$tools")
}

# Puts a script of the given name and body first on the case's PATH.
fake_tool() {
    local tools=$case_folder-tools
    tools_except "$1"
    printf '#!/bin/sh\n%s\n' "$2" >"$tools/$1"
    chmod +x "$tools/$1"
}

# A source tree of one commit, dated the given time.
one_commit_tree() {
    local tree=$case_folder-source
    mkdir -p "$tree"
    git -C "$tree" init -q
    GIT_COMMITTER_DATE="@$1 +0000" git -C "$tree" -c user.name=packager -c user.email=p@example.org \
        commit -q --allow-empty -m "one commit"
    echo "$tree"
}

in_odd_path() { case_folder="$BATS_TEST_TMPDIR/v1.0[rc] it's \"ü\" *?"; }
without_gzip() { tools_except gzip; }
with_tar_not_gnu() { fake_tool tar 'echo "bsdtar 3.6.2 - libarchive 3.6.2"'; }
# shellcheck disable=SC2016  # expanded by the fake tool
with_gzip_failing_part_way() { fake_tool gzip '[ "$1" = --version ] && exec /usr/bin/gzip "$1"; head -c 100; exit 1'; }
# pigz, say: it compresses the same stream to other bytes.
# shellcheck disable=SC2016  # expanded by the fake tool
with_gzip_not_gnu() { fake_tool gzip 'if [ "$1" = --version ]; then echo "pigz 2.6"; else exec /usr/bin/gzip -1 -n; fi'; }
without_strip_nondeterminism() { tools_except strip-nondeterminism; }
with_strip_nondeterminism_doing_nothing() { fake_tool strip-nondeterminism 'exit 0'; }
with_strip_nondeterminism_failing() { fake_tool strip-nondeterminism 'exit 3'; }
with_strip_nondeterminism_dating_otherwise() {
    # shellcheck disable=SC2016  # expanded by the fake tool
    fake_tool strip-nondeterminism 'exec /usr/bin/strip-nondeterminism --type zip --timestamp 1000000000 "$5"'
}
before_1980() { case_time=315532799; }
past_2038() { case_time=2147483648; }
past_64_bits() { case_time=9223372036854775808; }
at_64_bit_limit() { case_time=9223372036854775807; }
with_leading_zero() { case_time=01234567890; }
with_git_dir_elsewhere() {
    local other
    other=$(one_commit_tree 1500000000)
    case_time=""
    case_env+=("GIT_DIR=$other/.git" "GIT_WORK_TREE=$other")
}
in_tree_git_refuses() {
    local tree
    tree=$(one_commit_tree 1500000000)
    chown -R 65534:65534 "$tree"
    case_time=""
    case_env+=("HOME=$case_folder")
    case_options+=(-D "CPACK_CREDIT_BANNER_SOURCE_DIR=$tree")
}
with_broken_git_file() {
    mkdir -p "$case_folder-source"
    echo "gitdir: $case_folder-missing" >"$case_folder-source/.git"
    case_time=""
    case_options+=(-D "CPACK_CREDIT_BANNER_SOURCE_DIR=$case_folder-source")
}
in_tree_without_git() {
    mkdir -p "$case_folder-source"
    case_time=""
    case_options+=(-D "CPACK_CREDIT_BANNER_SOURCE_DIR=$case_folder-source")
}
without_git() {
    tools_except git
    case_time=""
    case_options+=(-D "CPACK_CREDIT_BANNER_SOURCE_DIR=$(one_commit_tree 1500000000)")
}
with_install_mode() {
    case_time=""
    case_env+=("CMAKE_INSTALL_MODE=$1")
}
abs_symlink_install() { with_install_mode ABS_SYMLINK; }
rel_symlink_install() { with_install_mode REL_SYMLINK; }
symlink_or_copy_install() { with_install_mode SYMLINK_OR_COPY; }
with_tar_and_gzip_options() { case_env+=("TAR_OPTIONS=--exclude=*.1 --format=v7" GZIP=-1); }
with_destdir() { case_env+=("DESTDIR=$case_folder-destdir"); }
without_post_build_scripts() { case_options+=(-D CPACK_POST_BUILD_SCRIPTS=); }
with_set_destdir() { case_options+=(-D CPACK_SET_DESTDIR=ON); }
with_install_prefix() { case_options+=(-D CPACK_PACKAGING_INSTALL_PREFIX=/usr); }
with_other_file_name() { case_options+=(-D CPACK_PACKAGE_FILE_NAME=other); }
as_txz() { case_options+=(-G TXZ); }
as_7z() { case_options+=(-G 7Z); }

# Each row: the case's function; the builds it applies to (all, linux or windows); and
# what cpack must do: "same" (succeed, with the archive and checksum of a run in a plain
# folder, from the same environment), "version" (succeed, saying what the last column
# holds, with the archive of the version's date) or "fails" (fail, saying what the last
# column holds, leaving no archive, checksum file or unpacked copy anywhere in its folder).
hostile_cases='
in_odd_path                       all      same
abs_symlink_install               all      same
rel_symlink_install               all      same
symlink_or_copy_install           all      same
with_destdir                      all      same
with_tar_and_gzip_options         all      same
with_git_dir_elsewhere            all      same
without_gzip                      linux    fails  gzip is not on PATH; it is needed
with_tar_not_gnu                  linux    fails  is not GNU tar
with_gzip_failing_part_way        linux    fails  failed (1) while making
with_gzip_not_gnu                 linux    fails  is not GNU gzip
without_strip_nondeterminism      windows  fails  strip-nondeterminism is not on PATH
with_strip_nondeterminism_failing windows  fails  failed (3) while making
with_strip_nondeterminism_doing_nothing windows fails was not normalized
with_strip_nondeterminism_dating_otherwise windows fails is dated 1000000000, not 1234567890
before_1980                       all      fails  from 315532800 (1980-01-01) to 2147483647 (2038-01-19
past_2038                         all      fails  from 315532800 (1980-01-01) to 2147483647 (2038-01-19
past_64_bits                      all      fails  from 315532800 (1980-01-01) to 2147483647 (2038-01-19
at_64_bit_limit                   all      fails  from 315532800 (1980-01-01) to 2147483647 (2038-01-19
with_leading_zero                 all      fails  from 315532800 (1980-01-01) to 2147483647 (2038-01-19
in_tree_git_refuses               all      fails  safe.directory
with_broken_git_file              all      fails  has a .git, but its history cannot be read
without_git                       all      fails  git is not installed
in_tree_without_git               all      version has no git history: the archive is dated
without_post_build_scripts        all      fails  CPACK_POST_BUILD_SCRIPTS is
with_set_destdir                  all      fails  would move the files of
with_install_prefix               all      fails  would move the files of
with_other_file_name              all      fails  CPACK_PACKAGE_FILE_NAME is
as_txz                            all      fails  the TXZ generator is not supported
as_7z                             all      fails  the 7Z generator is not supported
'

@test "in hostile conditions, cpack makes the same archive or fails, saying why, and leaves none" {
    local reference=$BATS_TEST_TMPDIR/reference setup builds outcome message n=0 failures=0
    make_archive "$reference" SOURCE_DATE_EPOCH=1234567890
    make_archive "$reference-from-git" -u SOURCE_DATE_EPOCH
    make_archive "$reference-from-version" "SOURCE_DATE_EPOCH=${BANNER_VERSION_TIME:?}"
    while read -r setup builds outcome message; do
        [[ -n $setup ]] || continue
        n=$((n + 1))
        if [[ $builds != all && $builds != "$(on_windows && echo windows || echo linux)" ]]; then
            echo "# $setup: skipped, it applies to the $builds archive only" >&3
            continue
        fi
        case_env=() case_options=() case_time=1234567890 case_folder=$BATS_TEST_TMPDIR/case-$n
        if [[ $setup == in_tree_git_refuses ]] && ((EUID != 0)); then
            echo "# $setup: skipped, giving a tree another owner needs root" >&3
            continue
        fi
        "$setup"
        mkdir -p "$case_folder"
        echo stale >"$case_folder/$BANNER_ARCHIVE"
        echo stale >"$case_folder/$BANNER_ARCHIVE.sha256"
        local status=0 time_env=(-u SOURCE_DATE_EPOCH)
        [[ -n $case_time ]] && time_env=("SOURCE_DATE_EPOCH=$case_time")
        env "${time_env[@]}" "${case_env[@]}" "${CPACK_COMMAND:-cpack}" --config "$BANNER_BUILD_DIR/CPackConfig.cmake" \
            -B "$case_folder" "${case_options[@]}" >"$case_folder.log" 2>&1 || status=$?
        local expected=$reference
        [[ -n $case_time ]] || expected=$reference-from-git
        [[ $outcome == version ]] && expected=$reference-from-version
        if ! check_hostile_case "$outcome" "$message" "$status" "$expected" "$case_folder"; then
            echo "--- $setup (status $status): cpack said:"
            cat "$case_folder.log"
            failures=$((failures + 1))
        fi
    done <<<"$hostile_cases"
    ((failures == 0))
}

# Checks the outcome of the case that has just run as its row says: given the outcome
# and message, cpack's status, the folder of the archive it must equal and its own.
check_hostile_case() {
    local outcome=$1 message=$2 status=$3 expected=$4 folder=$5
    if [[ $outcome != fails ]]; then
        ((status == 0)) &&
            cmp "$expected/$BANNER_ARCHIVE" "$folder/$BANNER_ARCHIVE" &&
            cmp "$expected/$BANNER_ARCHIVE.sha256" "$folder/$BANNER_ARCHIVE.sha256" &&
            tr -s ' \n' '  ' <"$folder.log" | grep -qF -- "$message"
        return
    fi
    if ((status == 0)) || ! tr -s ' \n' '  ' <"$folder.log" | grep -qF -- "$message" ||
        [[ -n $(find "$folder" -name "$BANNER_ARCHIVE*" -o -name unpacked) ]]; then
        echo "expected a failure saying '$message' and no archive or unpacked copy; left:"
        ls -A "$folder"
        return 1
    fi
}
