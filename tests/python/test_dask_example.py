"""examples/dask_convert.py on a local cluster of worker processes: byte-identical to vornel."""

import os
import subprocess
import sys

import pytest

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
COMMAND = os.environ.get("VORNEL_COMMAND", "vornel")
SAMPLE = open(os.path.join(EXAMPLES, "..", "docs", "sample.txt"), "rb").read()

# The workers import the example's functions by module name.
os.environ["PYTHONPATH"] = os.pathsep.join(
    [os.path.abspath(EXAMPLES)] + os.environ.get("PYTHONPATH", "").split(os.pathsep))
sys.path.insert(0, os.path.abspath(EXAMPLES))
distributed = pytest.importorskip("distributed")
import dask_convert  # noqa: E402


def command(arguments, data=b""):
    return subprocess.run([COMMAND, *arguments], input=data, capture_output=True,
                          check=True).stdout


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True,
                                       dashboard_address=None)
    with distributed.Client(cluster) as connected:
        yield connected
    cluster.close()


def test_blocks_of_one_file_in_order(client, tmp_path):
    # Lines of different lengths and one longer than a block, cut into a few dozen blocks.
    lines = SAMPLE.decode()
    text = "".join(lines[: 7 * (n % 40)] + "\n" for n in range(400)).encode() + SAMPLE * 30
    source = tmp_path / "big.txt"
    source.write_bytes(text)
    blocks = dask_convert.convert_file_in_blocks(
        client, "neko", str(source), str(tmp_path / "out.txt"), block_bytes=4096)
    assert blocks > 10
    assert (tmp_path / "out.txt").read_bytes() == command(["neko", str(source)])
    dask_convert.convert_file_in_blocks(client, "hiragana-katakana", str(source),
                                        str(tmp_path / "back.txt"), order="reverse",
                                        block_bytes=4096)
    assert (tmp_path / "back.txt").read_bytes() == command(["-r", "hiragana-katakana",
                                                             str(source)])


def test_many_files(client, tmp_path):
    sources = []
    for n in range(6):
        source = tmp_path / f"in{n}.txt"
        source.write_bytes(SAMPLE * (n + 1) + f"第{n}話 2026年\n".encode())
        sources.append(str(source))
    dask_convert.convert_files(client, "kansuuji", sources, str(tmp_path / "out"),
                               order="forward")
    for source in sources:
        converted = (tmp_path / "out" / os.path.basename(source)).read_bytes()
        assert converted == command(["kansuuji", source])
