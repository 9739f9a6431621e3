#!/usr/bin/python3
"""Writes the build's record, as JSON, from what write-record.cmake gives it when the build
is configured, one value an argument:

  write-record.py [SETTING]...

  --string PATH=VALUE       the string VALUE at PATH
  --number PATH=VALUE       the whole number VALUE at PATH
  --null PATH               null at PATH
  --list PATH               an empty array at PATH, which --append fills
  --append PATH=VALUE       the string VALUE appended to the array at PATH
  --generated PATH=EXPR     a string that CMake's file(GENERATE) makes of the generator
                            expression EXPR, a path
  --generated-list PATH=EXPR
                            an array of the strings that file(GENERATE) makes of EXPR, a
                            list of paths

A PATH is the names of the members from the top, joined by "/"; a name of digits alone is
the index of an item of an array, given in order. Objects are made as their members are
given. Prints the record laid out as CMake's string(JSON) lays it out (styled_json.py, the
notices step's, which the SBOM is written with). A generator expression is written as file(GENERATE) takes it, which the paths it gives must
not break: they hold no quote and no backslash. Fails, saying why, on a setting it cannot
place: a PATH given twice, an index out of order, a number that is not one."""
import sys

# No compiled module is written into the source tree.
sys.dont_write_bytecode = True

import json
import os
import re

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "notices"))
import styled_json  # noqa: E402

# Unique strings that stand for the generator expressions until the JSON is laid out.
PLACEHOLDER = "\0generated {}\0"


class SettingError(Exception):
    pass


def place(record, path, value):
    """Puts the value at the path in the record, making the objects and items on the way."""
    names = path.split("/")
    if not path or "" in names:
        raise SettingError(f"'{path}' names no member")
    container = record
    for depth, name in enumerate(names):
        last = depth == len(names) - 1
        if isinstance(container, list):
            if not name.isdigit() or int(name) > len(container):
                raise SettingError(f"'{path}': {name} is not the next item of its array")
            if int(name) == len(container):
                if last:
                    container.append(value)
                    return
                container.append({})
            elif last:
                raise SettingError(f"'{path}' is given twice")
            container = container[int(name)]
        elif isinstance(container, dict):
            if name.isdigit():
                raise SettingError(f"'{path}': {'/'.join(names[:depth]) or 'the record'} is no "
                                   "array (--list makes one)")
            if last:
                if name in container:
                    raise SettingError(f"'{path}' is given twice")
                container[name] = value
                return
            container = container.setdefault(name, {})
        else:
            raise SettingError(f"'{path}': {'/'.join(names[:depth])} holds no members")


def append(record, path, value):
    container = record
    for name in path.split("/"):
        container = container[int(name)] if isinstance(container, list) else container.get(name)
        if container is None:
            break
    if not isinstance(container, list):
        raise SettingError(f"'{path}' is no array (--list makes one)")
    container.append(value)


def split_setting(option, text):
    path, equals, value = text.partition("=")
    if not equals:
        raise SettingError(f"{option} '{text}' is not PATH=VALUE")
    return path, value


def record_of(arguments):
    """The record, and the generator expressions its placeholders stand for."""
    record, generated = {}, []
    settings = iter(arguments)
    for option in settings:
        text = next(settings, None)
        if text is None:
            raise SettingError(f"{option} is given no value")
        if option == "--null":
            place(record, text, None)
        elif option == "--list":
            place(record, text, [])
        elif option == "--string":
            place(record, *split_setting(option, text))
        elif option == "--number":
            path, value = split_setting(option, text)
            if not re.fullmatch(r"-?[0-9]+", value):
                raise SettingError(f"'{path}': '{value}' is not a whole number")
            place(record, path, int(value))
        elif option == "--append":
            append(record, *split_setting(option, text))
        elif option in ("--generated", "--generated-list"):
            path, expression = split_setting(option, text)
            placeholder = PLACEHOLDER.format(len(generated))
            place(record, path, placeholder)
            generated.append((option, expression))
        else:
            raise SettingError(f"'{option}' is no setting")
    return record, generated


def generated_json(option, expression):
    """The JSON text that file(GENERATE) turns into the string, or array of strings, that
    the expression gives: each item between quotes, joined by '", "'."""
    if option == "--generated":
        return f'"{expression}"'
    return f'["$<JOIN:{expression},"$<COMMA> ">"]'


def main(arguments):
    try:
        record, generated = record_of(arguments)
    except SettingError as error:
        print(f"write-record.py: {error}", file=sys.stderr)
        return 1
    text = styled_json.dumps(record)
    for index, (option, expression) in enumerate(generated):
        placeholder = json.dumps(PLACEHOLDER.format(index))
        text = text.replace(placeholder, generated_json(option, expression))
    sys.stdout.write(text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
