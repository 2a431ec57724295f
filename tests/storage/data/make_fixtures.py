#!/usr/bin/env python3
"""Builds the settings fixtures of the storage tests byte by byte.

The station's settings file is written by the framework's INI settings backend; this script
reproduces that encoding independently (data-stream layouts, the tagged variant encoding,
INI escaping), so that the tests check the station against files it did not write itself.
Run it from this directory; it rewrites the .ini files next to it.
"""

import base64
import datetime
import hashlib
import random
import struct


def u32(n):
    return struct.pack('>I', n)


def i32(n):
    return struct.pack('>i', n)


def qstring(text):
    if text is None:
        return u32(0xFFFFFFFF)
    data = text.encode('utf-16-be')
    return u32(len(data)) + data


def user_variant(type_name, payload):
    # Variant stream at version 4.0: type id 127 for any registered user type, no null
    # flag, the type name as a NUL-terminated byte string with its length, then the value.
    name = type_name.encode('ascii') + b'\0'
    return u32(127) + u32(len(name)) + name + payload


def info_records(records):
    out = u32(len(records))
    for name, value in records:
        out += qstring(name) + qstring(value)
    return out


def channels_set(members):
    return u32(len(members)) + b''.join(i32(m) for m in members)


def channels_map(mapping):
    out = u32(len(mapping))
    for key in sorted(mapping, reverse=True):
        out += i32(key) + channels_set(mapping[key])
    return out


def date_variant(day):
    julian_day = day.toordinal() + 1721425
    return u32(14) + u32(julian_day)   # 14 is the date's built-in type id


HEX_DIGITS = set('0123456789abcdefABCDEF')


def ini_escape(text):
    """The INI backend's value escaping without a text codec."""
    out = []
    needs_quotes = False
    escape_next_if_digit = False
    named = {'\a': '\\a', '\b': '\\b', '\f': '\\f', '\n': '\\n', '\r': '\\r', '\t': '\\t',
             '\v': '\\v', '"': '\\"', '\\': '\\\\'}
    for ch in text:
        code = ord(ch)
        if ch in ';,=':
            needs_quotes = True
        if escape_next_if_digit and ch in HEX_DIGITS:
            out.append('\\x%x' % code)
            continue
        escape_next_if_digit = False
        if ch == '\0':
            out.append('\\0')
            escape_next_if_digit = True
        elif ch in named:
            out.append(named[ch])
        elif code <= 0x1F or code >= 0x7F:
            out.append('\\x%x' % code)
            escape_next_if_digit = True
        else:
            out.append(ch)
    result = ''.join(out)
    if needs_quotes or result.startswith(' ') or result.endswith(' '):
        result = '"' + result + '"'
    return result


def variant_value(payload):
    return ini_escape('@Variant(' + payload.decode('latin-1') + ')')


def bytes_value(payload):
    return ini_escape('@ByteArray(' + payload.decode('latin-1') + ')')


def password_field(password, salt, iterations):
    key = hashlib.pbkdf2_hmac('sha256', password.encode('utf-8'), salt, iterations, 32)
    return 'pbkdf2-sha256$%d$%s$%s' % (iterations, base64.b64encode(salt).decode(),
                                       base64.b64encode(key).decode())


def users_value(users, seed):
    blob = u32(len(users))
    for name, password, service in users:
        blob += qstring(name) + qstring(password) + bytes([1 if service else 0])
    rng = random.Random(seed)
    key = bytes(rng.randrange(256) for _ in blob)
    scrambled = bytes(b ^ k for b, k in zip(blob, key)) + key
    return ini_escape(base64.b64encode(scrambled).decode('ascii'))


def write_ini(path, general):
    with open(path, 'w', newline='\n') as f:
        f.write('[General]\n')
        for key, value in general:
            f.write('%s=%s\n' % (key, value))


def main():
    # Iterations are kept low so that the tests verify quickly; the field carries its count.
    station_users = [
        ('Zed', password_field('zed-pass', b'0123456789abcdef', 1000), False),
        ('admin', password_field('s3cret', bytes(range(16)), 1000), True),
        ('Anna', password_field('', b'\xff' * 16, 1000), False),
    ]
    write_ini('station.ini', [
        ('calibration_last_date', variant_value(date_variant(datetime.date(2026, 12, 21)))),
        ('chart_additional_channels',
         variant_value(user_variant('ChannelsMap', channels_map({0: [3], 5: [1], 23: [0]})))),
        ('main_window_geometry', bytes_value(bytes([0, 1, 0x2c, 0x3d, 0x0a, 0x7f, 0xff, 0x30]))),
        ('report_info_records',
         variant_value(user_variant('InfoRecords', info_records([
             ('Welder', 'J. Smith'), ('Temp\u00e9rature', '600 \u00b0C'), ('Note', None),
         ])))),
        ('users', users_value(station_users, 7)),
    ])

    legacy_users = [
        ('Bob', 'plain-bob', False),
        ('Service', 'hunter2', True),
        ('blank', '', True),
    ]
    write_ini('legacy-users.ini', [('users', users_value(legacy_users, 11))])


if __name__ == '__main__':
    main()
