"""JSON laid out as CMake's string(JSON) lays it out (jsoncpp's styled writer, two blanks
to a level), so that a document written here is the same bytes as one CMake wrote: members
in the order of their names, each on a line of its own as "name" : value, an object or
array that is a member's value on the line after its name, and an array of plain values on
one line where it fits in 74 characters."""
import json

RIGHT_MARGIN = 74


def dumps(value):
    lines = []
    _write(value, lines, 0, start=True)
    return "".join(lines)


def _scalar(value):
    return json.dumps(value)


def _is_container(value):
    return isinstance(value, (dict, list))


def _write(value, out, level, start=False):
    indent = "\n" + "  " * level
    if isinstance(value, dict) and value:
        out.append(("" if start else indent) + "{")
        names = sorted(value)
        for index, name in enumerate(names):
            out.append("\n" + "  " * (level + 1) + json.dumps(name) + " : ")
            child = value[name]
            if _is_container(child) and child:
                _write(child, out, level + 1)
            else:
                out.append(_flat(child))
            if index + 1 < len(names):
                out.append(",")
        out.append(indent + "}")
    elif isinstance(value, list) and value:
        children = [None if _is_container(c) and c else _flat(c) for c in value]
        one_line = (len(value) * 3 < RIGHT_MARGIN and None not in children
                    and 4 + (len(value) - 1) * 2 + sum(map(len, children)) < RIGHT_MARGIN)
        if one_line:
            out.append("[ " + ", ".join(children) + " ]")
            return
        out.append(("" if start else indent) + "[")
        for index, child in enumerate(value):
            out.append("\n" + "  " * (level + 1))
            if _is_container(child) and child:
                _write(child, out, level + 1, start=True)
            else:
                out.append(_flat(child))
            if index + 1 < len(value):
                out.append(",")
        out.append(indent + "]")
    else:
        out.append(_flat(value))


def _flat(value):
    if isinstance(value, dict):
        return "{}"
    if isinstance(value, list):
        return "[]"
    return _scalar(value)
