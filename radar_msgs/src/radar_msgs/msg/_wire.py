# Wire helpers shared by the hand-written radar message classes: the standard
# header, packed scalars and primitive arrays (a uint32 element count, then the
# elements), little-endian with no padding, as ROS 1 serialises them.
import codecs
import struct

import genpy

# ROS primitive type -> struct format character and numpy dtype name.
FORMATS = {
    "uint8": "B",
    "int8": "b",
    "uint16": "H",
    "int16": "h",
    "uint32": "I",
    "int32": "i",
    "int64": "q",
    "float32": "f",
    "float64": "d",
}
DTYPES = {
    "uint8": "uint8",
    "int8": "int8",
    "uint16": "uint16",
    "int16": "int16",
    "uint32": "uint32",
    "int32": "int32",
    "int64": "int64",
    "float32": "float32",
    "float64": "float64",
}

_header_start = struct.Struct("<3I")
_count = genpy.struct_I


def scalar_struct(types):
    """A struct packing the ROS primitive `types` in order, little-endian."""
    return struct.Struct("<" + "".join(FORMATS[t] for t in types))


def write_header(buff, header):
    buff.write(_header_start.pack(header.seq, header.stamp.secs, header.stamp.nsecs))
    frame_id = header.frame_id.encode("utf-8")
    buff.write(_count.pack(len(frame_id)))
    buff.write(frame_id)


def read_header(header, data, end):
    """Fills `header` from `data` at `end`; returns the offset after it.
    The stamp is kept as it came (not normalised), like roscpp does."""
    start, end = end, end + 12
    (header.seq, header.stamp.secs, header.stamp.nsecs) = _header_start.unpack(data[start:end])
    start, end = end, end + 4
    (length,) = _count.unpack(data[start:end])
    start, end = end, end + length
    if end > len(data):
        raise struct.error("frame_id of %d bytes runs past the end of the message" % length)
    header.frame_id = data[start:end].decode("utf-8", "rosmsg")
    return end


def write_array(buff, kind, values, numpy=None):
    buff.write(_count.pack(len(values)))
    if numpy is not None:
        buff.write(numpy.asarray(values, dtype=DTYPES[kind]).astype("<" + FORMATS[kind], copy=False).tobytes())
    else:
        buff.write(struct.pack("<%d%s" % (len(values), FORMATS[kind]), *values))


def read_array(data, end, kind, numpy=None):
    """Reads one primitive array at `end`; returns (values, offset after it):
    a tuple, or a numpy array when `numpy` is given."""
    start, end = end, end + 4
    (length,) = _count.unpack(data[start:end])
    element = struct.calcsize(FORMATS[kind])
    start, end = end, end + length * element
    if end > len(data):
        raise struct.error("%s[] of %d elements runs past the end of the message" % (kind, length))
    if numpy is not None:
        return numpy.frombuffer(data[start:end], dtype=numpy.dtype(DTYPES[kind]).newbyteorder("<"), count=length), end
    return struct.unpack("<%d%s" % (length, FORMATS[kind]), data[start:end]), end


def mark_decoding(message_type):
    """Names the type in the errors of the utf-8 decoder, as genpy does."""
    codecs.lookup_error("rosmsg").msg_type = message_type


def default(kind):
    """The value of a field of ROS type `kind` in a new message."""
    if kind == "std_msgs/Header":
        import std_msgs.msg

        return std_msgs.msg.Header()
    if kind.endswith("[]"):
        return []
    return 0.0 if kind.startswith("float") else 0


def init(message, args, kwds):
    """genpy's constructor: fields by position or by name; every field not
    given (or given as None) takes its default."""
    genpy.Message.__init__(message, *args, **kwds)
    for name, kind in zip(message.__slots__, message._slot_types):
        if getattr(message, name, None) is None:
            setattr(message, name, default(kind))


def layout(slots, slot_types):
    """The fields after the header as the wire carries them: a run of scalars
    as (names, struct), an array as (name, element type)."""
    groups = []
    for name, kind in zip(slots[1:], slot_types[1:]):
        if kind.endswith("[]"):
            groups.append((name, kind[:-2]))
        elif groups and isinstance(groups[-1][0], list):
            groups[-1][0].append(name)
            groups[-1][1].append(kind)
        else:
            groups.append(([name], [kind]))
    return [(names, scalar_struct(kinds)) if isinstance(names, list) else (names, kinds) for names, kinds in groups]


def serialize(message, buff, groups, numpy=None):
    try:
        write_header(buff, message.header)
        for names, form in groups:
            if isinstance(names, list):
                buff.write(form.pack(*[getattr(message, n) for n in names]))
            else:
                write_array(buff, form, getattr(message, names), numpy)
    except struct.error as se:
        message._check_types(struct.error("%s: '%s' when writing '%s'" % (type(se), se, message._type)))
    except (TypeError, ValueError) as te:
        message._check_types(ValueError("%s: '%s' when writing '%s'" % (type(te), te, message._type)))


def deserialize(message, data, groups, numpy=None):
    mark_decoding(message._type)
    try:
        if message.header is None:
            message.header = default("std_msgs/Header")
        end = read_header(message.header, data, 0)
        for names, form in groups:
            if isinstance(names, list):
                start, end = end, end + form.size
                for name, value in zip(names, form.unpack(data[start:end])):
                    setattr(message, name, value)
            else:
                value, end = read_array(data, end, form, numpy)
                setattr(message, names, value)
        return message
    except (struct.error, ValueError) as e:
        raise genpy.DeserializationError(e)  # most likely buffer underfill


class Message(genpy.Message):
    """What both message classes share: construction, the wire code and the
    numpy variants, driven by the class's `_layout` (set from its slots once
    the class exists: `Cls._layout = layout(Cls.__slots__, Cls._slot_types)`)."""

    __slots__ = []
    _layout = None

    def __init__(self, *args, **kwds):
        """Fields by position (all, in wire order) or by name; every field not
        given takes its default: 0, an empty array, an empty header."""
        init(self, args, kwds)

    def _get_types(self):
        return self._slot_types

    def serialize(self, buff):
        serialize(self, buff, self._layout)

    def deserialize(self, str):
        return deserialize(self, str, self._layout)

    def serialize_numpy(self, buff, numpy):
        serialize(self, buff, self._layout, numpy)

    def deserialize_numpy(self, str, numpy):
        return deserialize(self, str, self._layout, numpy)
