#!/usr/bin/python3
# Checks radar_msgs.msg against the C++ types: reads the frames that
# test_python_classes serialised into DIR, compares every field with the rule
# they were filled by, writes them again (plain and numpy) and builds them
# from that rule itself; every result must be the C++ bytes. Also compares
# the type identity and checks that short input is refused.
import io
import sys

import genpy
import numpy

import radar_msgs.msg


def field_value(kind, j, k):
    """Element k of field j after the header; the C++ test fills the same."""
    v = (j * 7 + k * 3) % 100 + 1
    if kind == "int64":
        v *= 10000000000
    if kind.startswith("int") or kind.startswith("float"):  # signed types
        v = -v
    if kind.startswith("float"):
        v += 0.25
    return v


def expected_fields(cls, targets):
    fields = {}
    for j, (name, kind) in enumerate(zip(cls.__slots__[1:], cls._slot_types[1:])):
        if kind.endswith("[]"):
            fields[name] = [field_value(kind[:-2], j, k) for k in range(targets)]
        else:
            fields[name] = field_value(kind, j, 0)
    return fields


def serialised(message, numpy_module=None):
    buff = io.BytesIO()
    if numpy_module is None:
        message.serialize(buff)
    else:
        message.serialize_numpy(buff, numpy_module)
    return buff.getvalue()


def check(condition, what, failures):
    if not condition:
        failures.append(what)


def main(folder):
    failures = []
    for name in ("RadarTarget", "ChassisMsg"):
        cls = getattr(radar_msgs.msg, name)
        with open("%s/%s.definition" % (folder, name), encoding="utf-8") as f:
            check(cls._full_text == f.read(), name + " definition text", failures)
        with open("%s/%s.md5" % (folder, name)) as f:
            check(cls._md5sum == f.read(), name + " md5", failures)
        with open("%s/%s.datatype" % (folder, name)) as f:
            check(cls._type == f.read(), name + " data type", failures)
        check(cls._has_header and cls._slot_types[0] == "std_msgs/Header", name + " header", failures)

    count = 0
    with open(folder + "/samples.txt") as lines:
        for line in lines:
            parts = line.split()
            file_name, type_name, targets, sec, nsec = parts[0], parts[1], int(parts[2]), int(parts[3]), int(parts[4])
            frame_id = parts[5] if len(parts) > 5 else ""
            cls = getattr(radar_msgs.msg, type_name)
            with open("%s/%s" % (folder, file_name), "rb") as f:
                data = f.read()
            what = file_name + ": "

            m = cls().deserialize(data)
            h = m.header
            check((h.seq, h.stamp.secs, h.stamp.nsecs, h.frame_id) == (4242, sec, nsec, frame_id), what + "header", failures)
            for field, want in expected_fields(cls, targets).items():
                check(list(getattr(m, field)) == want if isinstance(want, list) else getattr(m, field) == want,
                      what + field, failures)
            check(serialised(m) == data, what + "written again", failures)

            n = cls().deserialize_numpy(data, numpy)
            check(all(isinstance(getattr(n, s), numpy.ndarray) for s, t in zip(cls.__slots__, cls._slot_types)
                      if t.endswith("[]")), what + "numpy arrays", failures)
            check(serialised(n, numpy) == data, what + "written again through numpy", failures)

            built = cls(**expected_fields(cls, targets))
            built.header.seq, built.header.frame_id = 4242, frame_id
            built.header.stamp.secs, built.header.stamp.nsecs = sec, nsec  # as sent, not normalised
            check(serialised(built) == data, what + "built in Python", failures)

            for cut in (1, len(data) // 2):
                try:
                    cls().deserialize(data[:-cut])
                    failures.append(what + "%d bytes short accepted" % cut)
                except genpy.DeserializationError:
                    pass
            count += 1

    # An array count larger than the bytes that follow is refused.
    with open(folder + "/radar_three", "rb") as f:
        data = bytearray(f.read())
    offset = 16 + len("radar_3") + 20  # header, then the five scalars: x's count
    data[offset:offset + 4] = (1 << 30).to_bytes(4, "little")
    try:
        radar_msgs.msg.RadarTarget().deserialize(bytes(data))
        failures.append("x count 2^30 accepted")
    except genpy.DeserializationError:
        pass

    for f in failures:
        print("FAILED:", f)
    print("%d samples checked, %d failures" % (count, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
