# shellcheck shell=bash
# What every script sources before anything else: none of the caller's settings that would
# change what it does reaches it, nor the programs it runs that do not set their own.
#
# Git sets GIT_DIR for its hooks: a script run from a hook of another repository would
# otherwise read, and write, that repository; so none of git's variables stays. Git still
# reads the user's and the system's settings (a safe.directory among them), but not the
# ignore and attributes files they or XDG_CONFIG_HOME name, which would change which files
# git lists and what it exports. CDPATH would send a relative cd, such as the scripts' own
# "cd scripts/..", to another folder.

unset CDPATH
for variable in $(compgen -e GIT_); do
    unset "$variable"
done
unset variable
export GIT_CONFIG_COUNT=2 \
    GIT_CONFIG_KEY_0=core.excludesFile GIT_CONFIG_VALUE_0=/dev/null \
    GIT_CONFIG_KEY_1=core.attributesFile GIT_CONFIG_VALUE_1=/dev/null
