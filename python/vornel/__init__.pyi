import os
from typing import Literal, Sequence, Tuple, Union

__version__: str

Rules = Literal["converter", "browser"]
Order = Literal["forward", "reverse", "selection"]
# (file, line, key, value, count) for each pair that replaced something.
PairCount = Tuple[str, int, str, str, int]
StrPath = Union[str, os.PathLike[str]]

class Error(Exception):
    """A failed load or conversion; str(error) is the whole message."""

    status: str
    """The kind: "VORNEL_ERROR_NOT_FOUND", "VORNEL_ERROR_UNWRITABLE", ..."""
    file: str | None
    line: int | None
    offset: int | None

class Dictionary:
    """A dictionary, read once; immutable, and safe to share between threads."""

    def __init__(
        self, name_or_path: StrPath, *, rules: Rules = "converter", encoding: str | None = None
    ) -> None: ...
    @staticmethod
    def from_bytes(
        data: bytes, *, name: str = "<memory>", rules: Rules = "converter", encoding: str | None = None
    ) -> Dictionary: ...
    @property
    def name(self) -> str: ...
    @property
    def rules(self) -> Rules: ...
    def __len__(self) -> int: ...
    def pairs(self) -> list[Tuple[str, str, int]]: ...
    def convert(self, text: str, order: Order = "forward") -> str: ...
    def convert_bytes(
        self,
        data: bytes,
        encoding: str | None = None,
        *,
        output_encoding: str | None = None,
        order: Order = "forward",
    ) -> bytes: ...
    def stats(self, text: str, order: Order = "forward") -> list[PairCount]: ...

class Chain:
    """Dictionaries applied one after another, exactly as `vornel -d A -d B`."""

    def __init__(self, links: Sequence[Union[Dictionary, Tuple[Dictionary, Order]]]) -> None: ...
    def convert(self, text: str) -> str: ...
    def convert_bytes(
        self, data: bytes, encoding: str | None = None, *, output_encoding: str | None = None
    ) -> bytes: ...
    def stats(self, text: str) -> list[PairCount]: ...

def convert_file(
    source: StrPath,
    destination: StrPath,
    dictionary: Union[Dictionary, Chain, StrPath],
    *,
    order: Order = "forward",
    encoding: str | None = None,
    output_encoding: str | None = None,
) -> None: ...
