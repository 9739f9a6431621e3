"""The error that stops the notices step, with what it says to whoever built."""


class NoticesError(Exception):
    """Stops the notices step; its message says what is wrong, and where."""
