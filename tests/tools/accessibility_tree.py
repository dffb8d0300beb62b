"""Prints the accessibility tree of the running Velamo as a screen reader reads it over
AT-SPI, as JSON: role (AT-SPI's number, and its name), name, description, states, relations, extents and children of every
object. Waits up to the given seconds for the program to appear on the bus."""
import json
import sys
import time

import pyatspi

WANTED_STATES = {"checked", "focusable", "focused", "showing", "editable"}


def node(acc):
    relations = {}
    for relation in acc.getRelationSet():
        kind = pyatspi.Atspi.RelationType(relation.getRelationType()).value_nick
        targets = [relation.getTarget(i) for i in range(relation.getNTargets())]
        relations[kind] = [t.name for t in targets if t is not None]
    states = [pyatspi.stateToString(s) for s in acc.getState().getStates()]
    try:
        extents = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        place = {"x": extents.x, "y": extents.y, "width": extents.width,
                 "height": extents.height}
    except NotImplementedError:  # the application itself
        place = {}
    children = []
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            children.append(node(child))
    return {
        # The role's number is the same in every version; its name is not ("push button"
        # became "button"). The name is only for messages.
        "role": int(acc.getRole()),
        "roleName": acc.getRoleName(),
        "name": acc.name,
        "description": acc.description,
        "states": sorted(s for s in states if s in WANTED_STATES),
        "relations": relations,
        **place,
        "children": children,
    }


def main():
    deadline = time.monotonic() + float(sys.argv[1] if len(sys.argv) > 1 else 10)
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        for app in apps:
            if app is not None and app.name == "Velamo" and app.childCount > 0:
                print(json.dumps(node(app), ensure_ascii=False))
                return 0
        if time.monotonic() > deadline:
            print("Velamo is not on the accessibility bus", file=sys.stderr)
            return 1
        time.sleep(0.2)


sys.exit(main())
