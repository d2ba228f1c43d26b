#!/usr/bin/env python3
"""Writes content/prefabs/ar/ARController.json: one image target per printed design of the tracker
datasets, described from the master tiles, plus the entries that are not designs of their own (a second
level printed with the same face) and the designs only their owners see.

Run from anywhere: python3 content/prefabs/ar/make_ar_controller.py
"""
import json
import re
import unicodedata
import xml.etree.ElementTree as ET
from pathlib import Path

CONTENT = Path(__file__).resolve().parents[2]
OUT = Path(__file__).resolve().parent / "ARController.json"

LEVELS = ["BASIC", "ROOKIE", "RISING_STAR", "ALL_STAR", "ALL_HVL", "MVP", "CHAMPION", "LEGENDARY",
          "ALL_PRO", "ALL_TIME_GREAT"]

# Printed faces that also stand for another level: (target name, the other level's SKU, its level).
SECOND_LEVELS = [("Marcus-Vale_2024-25_S2_BASIC", "Marcus-Vale_2024-25_S2_ALL-STAR", "ALL_STAR")]
# Designs shown only to users who own one of their tiles.
DLC = {"Isaiah-Grant_2024-25_S2_ALL-TIME-GREAT"}


def simple(text):
    text = unicodedata.normalize("NFD", text)
    return re.sub(r"[^a-z0-9]", "", "".join(c for c in text if not unicodedata.combining(c)).lower())


def level_value(text):
    return LEVELS.index(text.replace("-", "_"))


def main():
    names = []
    for dataset in sorted((CONTENT / "TrackerDatasets").glob("*.xml")):
        for target in ET.parse(dataset).getroot().iter("ImageTarget"):
            if target.get("name") not in names:
                names.append(target.get("name"))
    masters = json.loads((CONTENT / "config/MasterTiles.json").read_text())
    slugs = json.loads((CONTENT / "config/SlugSKU.json").read_text())
    configs = json.loads((CONTENT / "config/PlayerConfigs.json").read_text())
    config_names = {simple(c["NAME"]): c["NAME"] for c in configs}

    def item(name, player, level, series, skus, extra=None):
        components = [{"type": "ImageTargetItem", "playerName": player, "level": level, "series": series,
                       "SKUList": skus, "rootObject": "@./Root"}]
        components[0].update(extra or {})
        return {"name": name, "active": False, "components": components,
                "children": [{"name": "Root", "active": False,
                              "children": [{"name": "Badges", "components": [{"type": "BadgeManager"}]}]}]}

    children = []
    for name in sorted(names):
        master = masters.get(name)
        if not master:
            raise SystemExit(f"{name}: no master tile")
        player = config_names.get(simple(master["Player"]), master["Player"])
        series = re.search(r"_S(\d+)_", master["SKU"]).group(1)
        skus = [master["SKU"]]
        # Every SKU printed under the design's slug stands for it too.
        for sku in slugs.get(master.get("Slug", ""), []):
            if sku not in skus:
                skus.append(sku)
        extra = {"isDLC": True} if name in DLC else None
        children.append(item(name, player, level_value(master["Level"]), series, skus, extra))
    for target, sku, level in SECOND_LEVELS:
        first = next(c for c in children if c["name"] == target)["components"][0]
        children.append(item(sku, first["playerName"], LEVELS.index(level), first["series"], [sku],
                             {"duplicateTarget": "@" + target}))
    controller = {"name": "ARController", "components": [{"type": "ARController", "editorSpace": 3,
                                                            "editorRows": 3}],
                  "children": children}
    OUT.write_text(json.dumps(controller, indent=2, ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
