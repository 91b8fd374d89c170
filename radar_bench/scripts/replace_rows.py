#!/usr/bin/env python3
"""Replaces rows of a benchmark table (bench/RESULTS.md) with the rows of a
newer run of one benchmark: each row whose first column matches a new row's
first column takes the new row, in place; new rows without a match are added
after the last replaced one. Above the table, a note says which rows the run
made, on what load, when (given as the note's text, which starts "Rows of
<which> remade by"); an earlier note that starts the same way and the note
that the live rows are of older code go.

    replace_rows.py RESULTS.md NEW_ROWS NOTE"""
import sys

NOTE_END = " remade by"
OLD_CODE_NOTE = "Since this run, the same day: the pairing was redesigned"


def key(line):
    cells = line.split("|")
    return cells[1].strip() if line.startswith("|") and len(cells) > 2 else None


def main():
    path, rows_path, note = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(path) as f:
        lines = f.read().split("\n")
    with open(rows_path) as f:
        new = [line for line in f.read().split("\n") if key(line)]
    if not new:
        sys.exit("replace_rows.py: no table rows in " + rows_path)
    by_key = {key(line): line for line in new}
    if not note.startswith("Rows of ") or NOTE_END not in note:
        sys.exit("replace_rows.py: the note must start with \"Rows of <which>" + NOTE_END + "\"")
    note_start = note[: note.index(NOTE_END) + len(NOTE_END)]
    # Paragraphs before the table: drop this script's earlier note and the
    # old-code note, keep the rest.
    table = next(i for i, line in enumerate(lines) if line.startswith("|"))
    head, paragraph = [], []
    for line in lines[:table] + [""]:
        if line.strip():
            paragraph.append(line)
            continue
        if paragraph and not paragraph[0].startswith((note_start, OLD_CODE_NOTE)):
            head += paragraph + [""]
        paragraph = []
    head += [note, ""]
    body, used, last = [], set(), None
    for line in lines[table:]:
        k = key(line)
        if k in by_key:
            body.append(by_key[k])
            used.add(k)
            last = len(body)
        else:
            body.append(line)
    missing = [line for line in new if key(line) not in used]
    if last is None:
        last = len([line for line in body if line.startswith("|")])
    body[last:last] = missing
    with open(path, "w") as f:
        f.write("\n".join(head + body))


if __name__ == "__main__":
    main()
