"""The Python module vornel as installed, against the vornel command beside it.

Run by tests/libvornel/check_installed.sh with PYTHONPATH, LD_LIBRARY_PATH and
XDG_DATA_DIRS pointing into a temporary install, and VORNEL_COMMAND naming its vornel.
"""

import os
import re
import subprocess
import threading

import pytest
import vornel

COMMAND = os.environ.get("VORNEL_COMMAND", "vornel")
SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
SAMPLE_TEXT = open(os.path.join(SOURCE, "docs", "sample.txt"), "rb").read()
ENGLISH = dict(os.environ, LC_ALL="en_US.UTF-8")


def run_command(arguments, data, cwd=None):
    done = subprocess.run([COMMAND, *arguments], input=data, capture_output=True, cwd=cwd,
                          env=ENGLISH, check=True)
    return done.stdout, done.stderr


SAMPLE_TEXTS = [
    SAMPLE_TEXT,
    "ＶＯＲＮＥＬ　Ｖｅｒ．１．０（テスト）！ <a href=\"x\">Tom & Jerry</a> 2026年 なにかな。".encode(),
    b"",
]


@pytest.mark.parametrize("entry", ["hiragana-katakana", "zenkaku-hankaku", "html-entities",
                                   "kansuuji", "neko"])
def test_samples_give_the_commands_bytes(entry):
    dictionary = vornel.Dictionary(entry)
    browser = vornel.Dictionary(entry, rules="browser")
    for text in SAMPLE_TEXTS:
        for order, option in [("forward", "--forward"), ("reverse", "--reverse"),
                              ("selection", "--selection-order")]:
            expected, _ = run_command([option, entry], text)
            assert dictionary.convert_bytes(text, "utf-8", order=order) == expected
            assert dictionary.convert(text.decode(), order=order) == expected.decode()
        expected, _ = run_command(["--browser-rules", entry], text)
        assert browser.convert_bytes(text, "utf-8") == expected


def test_code_pages_as_the_command():
    dictionary = vornel.Dictionary("hiragana-katakana")
    text = SAMPLE_TEXT.decode().encode("cp932")
    expected, _ = run_command(["--from-encoding", "cp932", "--to-encoding", "cp932",
                               "hiragana-katakana"], text)
    assert dictionary.convert_bytes(text, "cp932") == expected
    expected, _ = run_command(["--from-encoding", "cp932", "--to-encoding", "euc-jp",
                               "hiragana-katakana"], text)
    assert dictionary.convert_bytes(text, "cp932", output_encoding="euc-jp") == expected


STATS_LINE = re.compile(r'^(.*):(\d+): "(.*)" -> "(.*)": (\d+)$')


def test_counts_equal_the_commands_stats():
    kana = vornel.Dictionary("hiragana-katakana")
    cats = vornel.Dictionary("neko")
    chain = vornel.Chain([(cats, "forward"), (kana, "forward")])
    _, errors = run_command(["--stats", "-d", "neko", "-d", "hiragana-katakana"], SAMPLE_TEXT)
    expected = []
    for line in errors.decode().splitlines():
        match = STATS_LINE.match(line)
        if match:
            expected.append((os.path.basename(match[1]), int(match[2]), match[3], match[4],
                             int(match[5])))
    assert expected, errors
    got = [(os.path.basename(file), line, key, value, count)
           for file, line, key, value, count in chain.stats(SAMPLE_TEXT.decode())]
    assert got == expected
    assert chain.convert(SAMPLE_TEXT.decode()).encode() == run_command(
        ["-d", "neko", "-d", "hiragana-katakana"], SAMPLE_TEXT)[0]


def test_eight_threads_share_one_dictionary():
    kana = vornel.Dictionary("hiragana-katakana")
    texts = [f"{n} ねこ {'か' * (n % 50)} きょう".encode() for n in range(400)]
    expected = [kana.convert(text.decode()) for text in texts]
    wrong = []

    def convert_all(offset):
        for i in range(len(texts)):
            n = (i + offset) % len(texts)
            if kana.convert(texts[n].decode()) != expected[n]:
                wrong.append(n)
            if kana.convert_bytes(texts[n], "utf-8").decode() != expected[n]:
                wrong.append(n)

    threads = [threading.Thread(target=convert_all, args=(t * 50,)) for t in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert wrong == []


def test_errors_name_what_and_where(tmp_path):
    with pytest.raises(vornel.Error) as missing:
        vornel.Dictionary("no-such-dictionary")
    assert missing.value.status == "VORNEL_ERROR_NOT_FOUND"
    assert "no-such-dictionary" in str(missing.value)

    web = tmp_path / "web.dic"
    web.write_bytes(b"a b\n\nc d\n")
    with pytest.raises(vornel.Error) as stopped:
        vornel.Dictionary(web, rules="browser")
    assert (stopped.value.status, stopped.value.file, stopped.value.line) == (
        "VORNEL_ERROR_DICTIONARY", str(web), 2)

    kana = vornel.Dictionary("hiragana-katakana")
    with pytest.raises(vornel.Error) as unreadable:
        kana.convert_bytes(b"abc\xff", "utf-8")
    assert (unreadable.value.status, unreadable.value.offset) == ("VORNEL_ERROR_UNREADABLE", 3)
    with pytest.raises(vornel.Error) as unwritable:
        kana.convert_bytes("ゆき☃".encode(), "utf-8", output_encoding="cp932")
    assert (unwritable.value.status, unwritable.value.offset) == ("VORNEL_ERROR_UNWRITABLE", 2)
    assert "U+2603" in str(unwritable.value)
    with pytest.raises(ValueError):
        kana.convert("a", order="sideways")
    with pytest.raises(vornel.Error) as browser_reverse:
        vornel.Dictionary("neko", rules="browser").convert("な", order="reverse")
    assert browser_reverse.value.status == "VORNEL_ERROR_ARGUMENT"


def test_convert_file_as_the_command(tmp_path):
    # Many lines, so that the file converts in several pieces.
    text = SAMPLE_TEXT * 40000
    source = tmp_path / "in.txt"
    source.write_bytes(text)
    expected, _ = run_command(["-d", "neko", "-d", "hiragana-katakana", str(source)], b"")
    chain = vornel.Chain([vornel.Dictionary("neko"), vornel.Dictionary("hiragana-katakana")])
    vornel.convert_file(source, tmp_path / "out.txt", chain, encoding="utf-8")
    assert (tmp_path / "out.txt").read_bytes() == expected
    vornel.convert_file(source, source, "hiragana-katakana", order="forward")
    assert source.read_bytes() == run_command(["hiragana-katakana"], text)[0]

    # A failure leaves the destination as it was.
    (tmp_path / "kept.txt").write_bytes(b"old")
    (tmp_path / "snow.txt").write_bytes("ゆき☃\n".encode())
    with pytest.raises(vornel.Error) as failed:
        vornel.convert_file(tmp_path / "snow.txt", tmp_path / "kept.txt", chain,
                            encoding="utf-8", output_encoding="cp932")
    assert failed.value.file == str(tmp_path / "snow.txt")
    assert (tmp_path / "kept.txt").read_bytes() == b"old"
