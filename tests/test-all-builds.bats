#!/usr/bin/env bats
# scripts/test-all-builds, on a fake machine (fake_machine.bash) whose cmake passes or
# fails each build as the test says: it names what each skipped build lacks, says
# "skipped" of skipped builds and "failed" of failed ones, ends, where it did not install,
# with the one command that installs what every build and check needs, and counts.

bats_require_minimum_version 1.5.0

# shellcheck source=tests/fake_machine.bash
source "$BATS_TEST_DIRNAME/fake_machine.bash"

# Two static builds, the image made of them, and one native build: each tool's package is
# its name less "-cmd", as the fake apt-get installs them.
table='[builds]
# build | kind   | to build | to test
native  | native |          |
one     | static |          |
two     | static | two-pkg  |

[tools]
# command   | package | needed to | users
sh          | dash    | build     | native static
lone-cmd    | lone    | test      | one
npm         | npm     | test      | static
pic-cmd     | pic     | test      | image
lint-cmd    | lint    | test      | lint'

# shellcheck disable=SC2016  # the fakes' code, expanded when they run
setup() {
    make_fake_machine "$table" scripts/build-table.bash scripts/caller-settings.bash scripts/read-table scripts/install-tools \
        scripts/image-machine.bash scripts/test-all-builds scripts/failure-summary
    export LC_ALL=C
    # cmake --workflow --preset NAME fails for each NAME in $FAKE_FAILING, having
    # written $FAKE_FAILED_LOG.
    fake_command cmake 'echo "workflow $3"
        [[ " ${FAKE_FAILING-} " != *" $3 "* ]] || { printf "%s" "${FAKE_FAILED_LOG-}"; exit 1; }'
    fake_command npm ''
    # The validator's install fails when $FAKE_OFFLINE is set.
    fake_command install-validator '
        echo "install-validator" >>"$calls"
        [[ -z ${FAKE_OFFLINE-} ]] || { echo "npm could not reach the registry"; exit 1; }'
    mv "$fake/install-validator" "$tree/tests/"
}

# Makes these packages installed, and their commands present.
have() {
    local package
    for package in "$@"; do
        touch "$installed/$package"
        fake_command "$package-cmd" ''
    done
}

test_all_builds() {
    run env PATH="$(fake_path "${no_sudo-}")" "$tree/scripts/test-all-builds" "$@" </dev/null
    echo "$output"
}

@test "told not to install, it names what each build lacks, says skipped of the image, and ends with one install command" {
    test_all_builds --no-install
    ((status == 0))
    [[ $output == *"Passed native"* && $output != *"workflow one"* && $output != *"workflow two"* ]]
    grep -qx 'Skipping one: lone-cmd not found' <<<"$output"
    grep -qx 'Skipping two: two-pkg not found' <<<"$output"
    grep -qx 'Skipping image: it is made of every static build, and some were skipped: one two' <<<"$output"
    # After the per-build lines, one command for everything: lint's tool too.
    [[ $(grep -c 'install' <<<"$output") == 1 ]]
    [[ $(tail -n 3 <<<"$output" | head -n 1) == \
        "To install what every build and check needs: sudo apt-get update && sudo apt-get install --no-install-recommends lint lone pic two-pkg" ]]
    [[ ${lines[-1]} == "Builds: 1 passed, 0 failed, 3 skipped" ]]
    [[ ! -s $calls ]]
}

@test "with --require-all, a build skipped for want of a tool fails the run" {
    test_all_builds --no-install --require-all
    ((status == 1))
    [[ ${lines[-1]} == "Builds: 1 passed, 0 failed, 3 skipped" ]]
}

@test "a static build that failed is said to have failed, and so is the run" {
    have lone two-pkg pic lint
    FAKE_FAILING=two test_all_builds --no-install
    ((status == 1))
    grep -qx 'FAILED two' <<<"$output"
    grep -qx 'Skipping image: it is made of every static build, and not all of them passed: two failed' <<<"$output"
    [[ $output != *"To install"* ]]
    [[ ${lines[-1]} == "Builds: 2 passed, 1 failed, 1 skipped" ]]
}

@test "as a user without sudo it installs nothing, and still tests what it can" {
    no_sudo=no-sudo test_all_builds
    ((status == 0))
    [[ $output == *"there is no sudo"* && $output == *"Passed native"* ]]
    [[ $output == *"To install what every build and check needs: su root -c 'apt-get update && apt-get install --no-install-recommends lint lone pic two-pkg'"* ]]
}

@test "as root it installs what is missing first, then tests every build; in a chroot it skips the image, saying why" {
    fake_command unshare 'echo "unshare: cannot change root filesystem propagation: Invalid argument" >&2; exit 1'
    FAKE_UID=0 test_all_builds --require-all
    ((status == 0))
    grep -qx "apt-get -q --yes install --no-install-recommends lint lone pic two-pkg (DEBIAN_FRONTEND=noninteractive)" "$calls"
    grep -qx 'Passed one' <<<"$output"
    grep -qx 'Passed two' <<<"$output"
    [[ $output == *"Skipping image: this machine gives no private mount namespace"*"/ is not a mount point, as in a chroot"* ]]
    [[ $output != *"To install"* ]]
    [[ ${lines[-1]} == "Builds: 3 passed, 0 failed, 1 skipped" ]]
}

@test "as a user with every tool, every build passes, and the image is skipped for want of root alone" {
    have lone two-pkg pic lint
    test_all_builds --require-all
    ((status == 0))
    grep -qx 'Skipping image: it is made as root, as buildah keeps its storage in a mount namespace of its own' <<<"$output"
    [[ $(<"$calls") == install-validator ]]
    [[ ${lines[-1]} == "Builds: 3 passed, 0 failed, 1 skipped" ]]
}

@test "where the SBOM validator cannot be installed, that fails once, and the builds needing it are skipped" {
    have lone two-pkg pic lint
    FAKE_OFFLINE=yes test_all_builds --no-install
    ((status == 1))
    [[ $(grep -c '^install-validator$' "$calls") == 1 ]]
    grep -qx 'FAILED sbom-validator: npm could not reach the registry' <<<"$output"
    grep -qx 'Skipping one: its tests need the SBOM validator, which could not be installed' <<<"$output"
    grep -qx 'Skipping two: its tests need the SBOM validator, which could not be installed' <<<"$output"
    grep -qx 'Passed native' <<<"$output"
    [[ ${lines[-1]} == "Builds: 1 passed, 1 failed, 3 skipped" ]]
}

# Makes a machine that can make and test the image: root, with the namespaces buildah and
# podman need, and every tool; the image is made and tested by fakes that fail when
# $FAKE_IMAGE_FAILS names their step.
# shellcheck disable=SC2016  # the fakes' code, expanded when they run
image_machine() {
    have lone two-pkg pic lint
    fake_command unshare 'exit 0'
    fake_command bats 'echo "bats $*" >>"$calls"; [[ ${FAKE_IMAGE_FAILS-} != test ]]'
    fake_command build-image 'echo "build-image" >>"$calls"; [[ ${FAKE_IMAGE_FAILS-} != build ]]'
    mv "$fake/build-image" "$tree/scripts/"
}

@test "where the image can be made, it is made and tested after the static builds, and counted as passed" {
    image_machine
    FAKE_UID=0 test_all_builds --no-install --require-all
    ((status == 0))
    grep -qx 'Passed image' <<<"$output"
    grep -qx 'build-image' "$calls"
    grep -qx 'bats tests/image.bats' "$calls"
    [[ ${lines[-1]} == "Builds: 4 passed, 0 failed, 0 skipped" ]]
}

@test "an image that cannot be made, or fails its tests, fails the run and is counted as failed, not skipped" {
    local step
    image_machine
    for step in build test; do
        FAKE_IMAGE_FAILS=$step FAKE_UID=0 test_all_builds --no-install
        ((status == 1)) || {
            echo "with its $step failing, the run passed"
            return 1
        }
        grep -qx 'FAILED image' <<<"$output"
        [[ $output == *"image failed; its whole log: build/image.log"* ]]
        [[ ${lines[-1]} == "Builds: 3 passed, 1 failed, 0 skipped" ]]
    done
}

# What a build's workflow writes when two of its tests fail: one with a failed case of bats
# among others, one with its own output alone.
failed_log=$(
    cat <<'EOF'
-- Configuring done
[ 50%] Building CXX object src/CMakeFiles/credit-banner.dir/main.cpp.o
      Start  1: output
      Start  2: packages
      Start  3: fetch-kernel
1/3 Test  #1: output ...........................   Passed    1.02 sec
2/3 Test  #2: packages .........................***Failed    3.45 sec
1..3
ok 1 the .deb has the contract's fields
not ok 2 installed by dpkg into a root of its own, the program runs there
# (in test file tests/packages.bats, line 176)
#   `dpkg --install "$DEB"' failed with status 2
# dpkg: warning: 'ldconfig' not found in PATH or not executable
# dpkg: warning: 'start-stop-daemon' not found in PATH or not executable
# dpkg: error: 2 expected programs not found in PATH or not executable
# Note: root's PATH should usually contain /usr/local/sbin, /usr/sbin and /sbin
# dpkg: the root was left as it was
# the files below the root:
# ./var/lib/dpkg/status
# ./var/log/dpkg.log
ok 3 installed by rpm

3/3 Test  #3: fetch-kernel .....................***Timeout 300.01 sec
fetching linux-image-amd64
the mirror did not answer

67% tests passed, 2 tests failed out of 3

The following tests FAILED:
          2 - packages (Failed)
          3 - fetch-kernel (Timeout)
Errors while running CTest
EOF
)

@test "a failed run ends with a short account of each failure, the path of its log, then the count" {
    local build
    have lone two-pkg pic lint
    FAKE_FAILING="one two" FAKE_FAILED_LOG=$failed_log test_all_builds --no-install
    ((status == 1))
    local summary expected=""
    # From the first build's account to the end, less the closing lines.
    summary=$(sed -n '/^one failed; /,$p' <<<"$output" | head -n -2)
    for build in one two; do
        expected+="$build failed; its whole log: build/$build.log
  packages (Failed):
    not ok 2 installed by dpkg into a root of its own, the program runs there
    # (in test file tests/packages.bats, line 176)
    #   \`dpkg --install \"\$DEB\"' failed with status 2
    # dpkg: warning: 'ldconfig' not found in PATH or not executable
    # dpkg: warning: 'start-stop-daemon' not found in PATH or not executable
    # dpkg: error: 2 expected programs not found in PATH or not executable
    # Note: root's PATH should usually contain /usr/local/sbin, /usr/sbin and /sbin
    # dpkg: the root was left as it was
    # the files below the root:
    # ./var/lib/dpkg/status
  fetch-kernel (Timeout):
    fetching linux-image-amd64
    the mirror did not answer
"
        [[ $build == two ]] || expected+=$'\n'
    done
    diff <(printf '%s' "$expected") <(echo "$summary")
    [[ ${lines[-1]} == "Builds: 1 passed, 2 failed, 1 skipped" ]]
    # Each whole log is there as the summary says.
    grep -q '^\[ 50%\] Building' "$tree/build/one.log"
}

@test "where no test failed, the account gives the first error's lines, or else the log's last; an unreadable log fails it" {
    local log=$BATS_TEST_TMPDIR/build.log
    printf '%s\n' "-- Configuring" "CMake Error at CMakeLists.txt:9 (message):" "  no musl-gcc" \
        "-- Configuring incomplete, errors occurred!" {a..j} >"$log"
    run "$BATS_TEST_DIRNAME/../scripts/failure-summary" static "$log"
    ((status == 0))
    [[ $output == "static failed; its whole log: $log
    CMake Error at CMakeLists.txt:9 (message):
      no musl-gcc
    -- Configuring incomplete, errors occurred!
$(printf '    %s\n' {a..g})" ]]
    printf 'line %s\n' {1..12} >"$log"
    run "$BATS_TEST_DIRNAME/../scripts/failure-summary" static "$log"
    ((status == 0))
    [[ $output == "static failed; its whole log: $log"$'\n'"$(printf '    line %s\n' {3..12})" ]]
    run "$BATS_TEST_DIRNAME/../scripts/failure-summary" static "$BATS_TEST_TMPDIR/none.log"
    ((status == 1))
    [[ $output == "static failed, and its log, $BATS_TEST_TMPDIR/none.log, cannot be read" ]]
}
