# shellcheck shell=bash
# Fills the given folder with links to the system's commands, all but the given ones: a
# PATH on which those are missing.
commands_except() {
    local folder=$1 command
    shift
    mkdir -p "$folder"
    cp --recursive --symbolic-link /usr/bin/. "$folder"
    for command in "$@"; do
        rm -f "$folder/$command"
    done
}
