#!/usr/bin/env bats
# One executable serves every generation of its machine's cores: it runs the same under
# the emulator's model of each, from the oldest up.
#

# shellcheck source=tests/banner_helper.bash
source "$BATS_TEST_DIRNAME/banner_helper.bash"

@test "under each CPU model, the banner with arguments is exact and lost output fails" {
    local cpu models qemu=("${emulator[@]}")
    read -ra models <<<"${BANNER_CPUS:?}"
    emulated || {
        echo "no emulator to choose a CPU model of"
        return 1
    }
    for cpu in "${models[@]}"; do
        emulator=("${qemu[@]}" -cpu "$cpu")
        run_banner -x 'two words' '' '*'
        assert_banner_run || {
            echo "under -cpu $cpu"
            return 1
        }
        status=0
        banner >&- 2>"$err" || status=$?
        if ! assert_quiet_failure; then
            echo "under -cpu $cpu, with standard output closed"
            return 1
        fi
    done
}
