#!/usr/bin/python3
"""Uses the running mwu-calc as a screen reader does, through AT-SPI alone:
sets both sample boxes through EditableText, reads them back through Text,
moves the caret and reads the line at an offset, presses COMPUTE through its
action, and reads every result box, the descriptions of the U box and the
verdict, and the combined list's rows.

Exits 0 when everything reads as it should, 1 with what differed otherwise.
"""
import sys
import time

import pyatspi

failures = []


def check(what, got, expected):
    if got != expected:
        failures.append(f"{what}: got {got!r}, expected {expected!r}")


def find_app(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit(f"atspi-client: no application named {name!r} on the accessibility bus")


def by_name(root):
    """Each named control by its name; a label of the same name as the box
    it heads gives way to the box."""
    found = {}

    def walk(node, depth=0):
        if node is None or depth > 12:
            return
        if node.name and (node.name not in found or found[node.name].getRoleName() == "label"):
            found[node.name] = node
        for child in node:
            walk(child, depth + 1)

    walk(root)
    return found


app = find_app("mwu-calc")
controls = by_name(app)
sample_a = controls.get("Sample A values")
sample_b = controls.get("Sample B values")
if sample_a is None or sample_b is None:
    sys.exit("atspi-client: the sample boxes are not on the bus: " + ", ".join(sorted(controls)))

check("Text1 role", sample_a.getRoleName(), "text")
a_values = "\n".join(str(v) for v in range(1, 21))
b_values = "\n".join(str(v) for v in range(21, 41))
for box, values in ((sample_a, a_values), (sample_b, b_values)):
    box.queryEditableText().setTextContents(values)
    text = box.queryText()
    check(f"{box.name} read back", text.getText(0, -1), values)
    check(f"{box.name} count", text.characterCount, len(values))

text_a = sample_a.queryText()
text_a.setCaretOffset(3)
check("caret offset", text_a.caretOffset, 3)
line, start, end = text_a.getTextAtOffset(3, pyatspi.TEXT_BOUNDARY_LINE_START)
check("line at offset 3", (line, start, end), ("2\n", 2, 4))
word, _, _ = text_a.getTextAtOffset(25, pyatspi.TEXT_BOUNDARY_WORD_START)
check("word at offset 25", word.strip(), "12")
char, _, _ = text_a.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_CHAR)
check("character at offset 0", char, "1")

compute = controls.get("COMPUTE")
action = compute.queryAction()
names = [action.getName(i) for i in range(action.nActions)]
action.doAction(names.index("Press") if "Press" in names else 0)
time.sleep(1.0)

controls = by_name(app)
expected = {
    "Count of 'A'": " 20",
    "Count of 'B'": " 20",
    "Rank Sum A": " 210",
    "Rank Sum B": " 610",
    "U(A)": " 400",
    "U(B)": " 0",
    "Mann-Whitney U": " 0",
}
for name, value in expected.items():
    box = controls.get(name)
    if box is None:
        failures.append(f"no box named {name!r}")
        continue
    check(name, box.queryText().getText(0, -1), value)
verdict = controls["Significance"].queryText().getText(0, -1)
check("Significance", verdict.replace("\r", ""),
      "Standard Normal Deviate = -5.41\n This is significant at the P<=0.05\n"
      "Exact P < 0.0001, two-sided")

# What a screen reader says of the U box and the verdict beyond their text.
check("Mann-Whitney U description", controls["Mann-Whitney U"].description,
      "A tends to be smaller than B: P(A > B) = 0.000; rank-biserial r = -1.000; "
      "shift A - B (Hodges-Lehmann) = -20, 95% CI -24 to -16 (exact)")
check("Significance description", controls["Significance"].description,
      "Exact two-sided P < 0.0001: significant at P <= 0.05\n"
      "One-sided P, A smaller < 0.0001; A larger = 1.000")

# Role, and whether a user can edit it, of every box a user types into or
# reads a result from: all are text, and editable, as in the toolkit's boxes.
for name in ("Sample A values", "Sample B values", "Mann-Whitney U", "Significance"):
    box = controls[name]
    check(f"{name} role", box.getRoleName(), "text")
    check(f"{name} editable", box.getState().contains(pyatspi.STATE_EDITABLE), True)

combined = controls["Combined and Sorted 'A' and 'B' results"]
rows = []


def collect(node, depth=0):
    if node is None or depth > 4:
        return
    if node.getRoleName() in ("list item", "table cell") and node.name:
        rows.append(node.name)
    for child in node:
        collect(child, depth + 1)


collect(combined)
check("List1 row count", len(rows), 40)
# A list is a table of one column: a screen reader asks its size once,
# where it would count a list's rows one by one.
check("List1 role", combined.getRoleName(), "table")
check("List1 table rows", combined.queryTable().nRows, 40)

# COMPUTE's outcome, said through a notification.
notifications = pyatspi.utils.findAllDescendants(
    app, lambda node: node is not None and node.getRoleName() == "notification")
check("notification", [n.name for n in notifications],
      ["U = 0. Standard Normal Deviate = -5.41, significant at P <= 0.05. "
       "Exact P < 0.0001, two-sided. A tends to be smaller than B."])
if rows:
    check("List1 first row", rows[0], "1 : A :  1")
    check("List1 last row", rows[-1], "40 : B :  40")

if failures:
    print("\n".join("atspi-client: " + f for f in failures))
    sys.exit(1)
print("atspi-client: both sample boxes set and read back, caret and line read, "
      "COMPUTE pressed, every result, the U box's and the verdict's descriptions, the boxes' "
      "roles and editable states, all 40 rows of List1 read, List1 a table, and COMPUTE's "
      "notification")
