#!/usr/bin/env python3
"""Writes the seed corpus of the AMS frame parser fuzzer into corpus/amsframe/.

Each seed is one byte giving the piece size the stream is fed in (0 = all at once),
followed by the byte stream."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "amsframe")


def frame(command, invoke, payload, flags=0x0005, error=0, reserved=0):
    target = bytes([127, 0, 0, 1, 1, 1]) + struct.pack("<H", 30000)
    source = bytes([127, 0, 0, 2, 1, 1]) + struct.pack("<H", 851)
    ams = target + source + struct.pack("<HHIII", command, flags, len(payload), error, invoke)
    return struct.pack("<HI", reserved, 32 + len(payload)) + ams + payload


def read_reply(invoke, value, result=0):
    return frame(2, invoke, struct.pack("<II", result, len(value)) + value)


SEEDS = {
    "read_bool": (0, read_reply(1, b"\x01")),
    "read_lreal": (0, read_reply(2, struct.pack("<d", 812.5))),
    "read_string_short": (0, read_reply(3, b"Furnace 1\x00")),
    "handle_reply": (0, frame(9, 4, struct.pack("<III", 0, 4, 0x1234))),
    "write_reply": (0, frame(3, 5, struct.pack("<I", 0))),
    "symbol_not_found": (0, frame(9, 6, struct.pack("<I", 0x710))),
    "ams_error": (0, frame(2, 7, b"", error=0x6)),
    "split_bytes": (1, read_reply(8, struct.pack("<d", -3.25))),
    "split_header": (5, read_reply(9, b"\x00" * 12)),
    "merged_two": (0, read_reply(99, b"\x00") + read_reply(10, b"\x01")),
    "merged_three_split": (29, read_reply(11, b"ab") + frame(3, 12, struct.pack("<I", 0))
                           + read_reply(13, b"c")),
    "router_frame": (0, frame(0, 0, b"\x00" * 8, flags=0, reserved=0x1000)
                     + read_reply(14, b"\x01")),
    "short_claim": (0, frame(2, 15, struct.pack("<II", 0, 1024) + b"abc")),
    "bad_length": (0, struct.pack("<HI", 0, 0x7FFFFFF0) + b"\x00" * 32),
}

os.makedirs(OUT, exist_ok=True)
for name, (piece, stream) in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([piece]) + stream)
