"""Convert text through vornel dictionaries: the engine of the vornel command, in Python.

    >>> import vornel
    >>> kana = vornel.Dictionary("hiragana-katakana")
    >>> kana.convert("ねこ")
    'ネコ'

Dictionaries and chains are immutable and may be shared between threads; the interpreter's
lock is released while a text converts. Failures raise vornel.Error.
"""

from ._vornel import Chain, Dictionary, Error, __version__, convert_file

__all__ = ["Chain", "Dictionary", "Error", "convert_file", "__version__"]
