"""Reads a binary PPM screenshot (P6, 8 bits a colour), as xwd and convert write it."""


def read_ppm(path):
    """Returns (width, height, pixels): the RGB triples row by row, as bytes."""
    data = open(path, "rb").read()
    # Magic, width, height, maximum, each after white space or a comment line.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    return int(fields[1]), int(fields[2]), data[at:]
