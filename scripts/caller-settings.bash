# shellcheck shell=bash
# What every script sources before anything else: none of the caller's settings that would
# change what it does reaches it, nor the programs it runs.
#
# Git sets GIT_DIR for its hooks: a script run from a hook of another repository would
# otherwise read, and write, that repository. The caller's git configuration, the system's,
# and the ignore and attributes files under XDG_CONFIG_HOME would change which files git
# lists and how it writes them. CDPATH would send a relative cd, such as the scripts' own
# "cd scripts/..", to another folder.

unset CDPATH
for variable in $(compgen -e GIT_); do
    unset "$variable"
done
unset variable
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
# The repository's own folder is safe to git whoever owns it: the script running is its own.
GIT_CONFIG_VALUE_2=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd -P) || exit
export GIT_CONFIG_COUNT=3 \
    GIT_CONFIG_KEY_0=core.excludesFile GIT_CONFIG_VALUE_0=/dev/null \
    GIT_CONFIG_KEY_1=core.attributesFile GIT_CONFIG_VALUE_1=/dev/null \
    GIT_CONFIG_KEY_2=safe.directory GIT_CONFIG_VALUE_2
