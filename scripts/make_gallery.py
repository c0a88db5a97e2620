#!/usr/bin/env python3
"""Writes assets/scenes/Gallery.json: every widget kind in a finished state, in the shared style.

The scene is long and regular (cards of rows), so it is written from this script rather than by
hand: change a measure here and run it again. Sizes follow assets/ui/style.json (type sizes,
spacing, palette names); texts come from the "Gallery" string table (assets/locales/gallery.*.json).
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
STYLE = json.loads((ROOT / "assets/ui/style.json").read_text())
TYPE = STYLE["typeSizes"]
SP = STYLE["spacing"]

# Alignment (upper/middle/lower x left/center/right), image types and other enums, as numbers.
UPPER_LEFT, UPPER_CENTER, UPPER_RIGHT, MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT = range(6)
SLICED = 1
PREFERRED = 2
ELASTIC, CLAMPED = 1, 2
STANDARD, INTEGER, EMAIL, PASSWORD, PIN = 0, 2, 6, 7, 8
FIXED_COLUMNS = 1

HEADER_HEIGHT = 300
PAGE_PAD = int(SP["l"])
CARD_PAD = 56
INSET = PAGE_PAD + CARD_PAD  # card contents and the header title line up


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    """A rect transform; settings equal to the defaults are left out (layout groups set them)."""
    c = {"type": "RectTransform"}
    values = (("anchorMin", anchor_min, (0.5, 0.5)), ("anchorMax", anchor_max or anchor_min, (0.5, 0.5)),
              ("pivot", pivot, (0.5, 0.5)), ("anchoredPosition", pos, (0, 0)),
              ("sizeDelta", size, (100, 100)))
    for key, value, default in values:
        if tuple(value) != tuple(default):
            c[key] = [int(v) if float(v).is_integer() else v for v in value]
    return c


def stretch(left=0, right=0, top=0, bottom=0):
    """A rect over the parent's, inset by the given margins."""
    return rect((0, 0), (1, 1), (0.5, 0.5), ((left - right) / 2, (bottom - top) / 2),
                (-(left + right), -(top + bottom)))


def obj(name, components, children=None, active=None):
    o = {"name": name, "components": [c for c in components for c in arabic_ready(c)]}
    if children:
        o["children"] = children
    if active is not None:
        o["active"] = active
    return o


def arabic_ready(c):
    """A localised label takes its entry through the component that shapes Arabic and moves
    start-aligned text to the right in the Arabic locale; a label marked "shapeAlways" shows
    Arabic in every locale."""
    if c.get("type") != "Label" or "localizedString" not in c:
        return [c]
    if c.pop("shapeAlways", False):
        return [c, {"type": "FixArabic3DText", "isNormalText": True,
                    "isAlignedToRight": c["alignment"] % 3 == 0}]
    return [c, {"type": "CustomLocalizedStringEvent", "isAlignedToRight": c["alignment"] % 3 == 0}]


def element(height=None, width=None, flex_width=None, min_height=None):
    e = {"type": "LayoutElement"}
    if height is not None:
        e["preferredHeight"] = height
        e["minHeight"] = height if min_height is None else min_height
    if width is not None:
        e["preferredWidth"] = width
        e["minWidth"] = width
    if flex_width is not None:
        e["flexibleWidth"] = flex_width
    return e


def label(key=None, size="body", color="style:text", align=MIDDLE_LEFT, bold=False, wrap=True,
          text=None, table="Gallery", best_fit=None, raycast=False, line_spacing=None):
    c = {"type": "Label", "fontSize": TYPE[size] if isinstance(size, str) else size,
         "color": color, "alignment": align, "wrapping": wrap, "raycastTarget": raycast}
    if bold:
        c["font"] = "DejaVuSans-Bold"
    if key:
        c["localizedString"] = {"table": table, "key": key}
    if text is not None:
        c["text"] = text
    if line_spacing:
        c["lineSpacing"] = line_spacing
    if best_fit:
        c.update({"resizeTextForBestFit": True, "resizeTextMinSize": best_fit[0],
                  "resizeTextMaxSize": best_fit[1]})
    return c


def image(sprite=None, color=None, sliced=False, aspect=False, raycast=None, ppu=None):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = "sprites/" + sprite + ".png"
    if sliced:
        c["imageType"] = SLICED
    if color:
        c["color"] = color
    if aspect:
        c["preserveAspect"] = True
    if raycast is not None:
        c["raycastTarget"] = raycast
    if ppu:
        c["pixelsPerUnitMultiplier"] = ppu
    return c


def vgroup(spacing=SP["m"], pad=(0, 0, 0, 0), align=UPPER_LEFT, expand_width=True):
    return group("VerticalLayoutGroup", spacing, pad, align, expand_width, True)


def group(kind, spacing, pad, align, expand_width, control_height):
    c = {"type": kind, "spacing": spacing}
    if align != UPPER_LEFT:
        c["childAlignment"] = align
    if any(pad):
        c["padding"] = dict(zip(("left", "right", "top", "bottom"), pad))
    if not expand_width:
        c["childForceExpandWidth"] = False
    if not control_height:
        c["childControlHeight"] = False
    c["childForceExpandHeight"] = False
    return c


def hgroup(spacing=SP["m"], pad=(0, 0, 0, 0), align=MIDDLE_LEFT, expand_width=False,
           control_height=True):
    return group("HorizontalLayoutGroup", spacing, pad, align, expand_width, control_height)


def text_row(name, key, size="body", color="style:text", align=MIDDLE_LEFT, bold=False,
             height=None, **kw):
    comps = [rect(), label(key, size, color, align, bold, **kw)]
    if height:
        comps.append(element(height))
    return obj(name, comps)


def caption(name, key):
    return text_row(name, key, "caption", "style:textMuted", bold=True)


def card(name, title_key, rows):
    return obj(name, [rect(), image("card", sliced=True, raycast=False),
                      vgroup(SP["m"], (CARD_PAD, CARD_PAD, CARD_PAD, CARD_PAD + 8))],
               [text_row("Title", title_key, "subtitle", bold=True)] + rows)


def button(name, key, color, text_color="style:textOnPrimary", interactable=True, on_click=None,
           width=None, height=SP["buttonHeight"]):
    b = {"type": "Button", "colors": {"pressedColor": "style:pressed",
                                      "disabledColor": "#FFFFFF66"}}
    if not interactable:
        b["interactable"] = False
    if on_click:
        b["onClick"] = on_click
    return obj(name, [rect(), image("button", color, sliced=True), b,
                      element(height, width, None if width else 1)],
               [obj("Text", [stretch(40, 40, 0, 8),
                             label(key, "button", text_color, MIDDLE_CENTER, True, wrap=False,
                                   best_fit=(28, TYPE["button"]))])])


def checkbox(name, key, on):
    # The whole row (box and words) takes the press.
    return obj(name, [rect(), image(None, "#FFFFFF00"),
                      {"type": "Toggle", "isOn": on, "targetGraphic": "@./Box#Image",
                               "graphic": "@./Box/Tick#Image",
                               "colors": {"pressedColor": "style:pressed"}}, element(96)],
               [obj("Box", [rect((0, 0.5), (0, 0.5), (0, 0.5), (0, 0), (88, 88)),
                            image("checkbox_box")],
                    [obj("Tick", [stretch(4, 4, 4, 4),
                                  image("checkbox_tick", "style:primary", raycast=False)])]),
                obj("Label", [stretch(120, 0, 0, 0), label(key, "body")])])


def segment(name, key, on):
    return obj(name, [rect(), image("input_field", sliced=True),
                      {"type": "Toggle", "isOn": on, "group": "@..#ToggleGroup",
                       "graphic": "@./Selected#Image", "colors": {"pressedColor": "style:pressed"}},
                      element(120, None, 1)],
               [obj("Selected", [stretch(), image("input_field", "style:primary", sliced=True,
                                                  raycast=False)]),
                obj("Label", [stretch(16, 16, 0, 0),
                              label(key, "body", "style:text", MIDDLE_CENTER, True, wrap=False,
                                    best_fit=(24, TYPE["body"]))])])


def field(name, caption_key, placeholder_key, content_type, limit=0, text=None):
    f = {"type": "InputField", "textComponent": "@./Text", "placeholder": "@./Placeholder#Label",
         "contentType": content_type, "characterLimit": limit, "caretColor": "style:primary",
         "colors": {"selectedColor": "#FFFFFF", "pressedColor": "#F0F2F7"}}
    if text is not None:
        f["text"] = text
    return obj(name + "Row", [rect(), vgroup(SP["s"])], [
        caption("Caption", caption_key),
        obj(name, [rect(), image("input_field", sliced=True), f, element(SP["fieldHeight"])],
            [obj("Placeholder", [stretch(44, 44, 0, 0),
                                 label(placeholder_key, "body", "style:textMuted", wrap=False)]),
             obj("Text", [stretch(44, 44, 0, 0), label(None, "body", wrap=False, text="")])])])


def icon_tile(name, sprite, color):
    return obj(name, [rect(), image("panel", color, sliced=True, ppu=1.6), element(160, 160)],
               [obj("Icon", [stretch(36, 36, 36, 36), image(sprite, raycast=False, aspect=True)])])


def picture(name, sprite):
    return obj(name, [rect(), image(sprite, aspect=True), element(150, 150)])


def text_section():
    sample = [
        text_row("TitleSize", "typeTitle", "title", bold=True),
        text_row("SubtitleSize", "typeSubtitle", "subtitle"),
        text_row("BodySize", "typeBody", "body"),
        text_row("CaptionSize", "typeCaption", "caption", "style:textMuted"),
    ]
    strip = lambda n, key, align: obj(n, [rect(), image("input_field", "#F4F6FB", sliced=True),
                                          element(120)],
                                      [obj("Label", [stretch(36, 36, 0, 0),
                                                     label(key, "body", align=align, wrap=False)])])
    aligned = [strip("Start", "alignStart", MIDDLE_LEFT), strip("Centre", "alignCentre", MIDDLE_CENTER),
               strip("End", "alignEnd", MIDDLE_RIGHT)]
    wrapped = text_row("Wrapped", "wrapped", "body", "style:textMuted", UPPER_LEFT, line_spacing=1.1)
    best_fit = obj("BestFit", [rect(), image("input_field", sliced=True), element(110)],
                   [obj("Label", [stretch(36, 36, 0, 0),
                                  label("bestFit", "body", align=MIDDLE_LEFT, wrap=False,
                                        best_fit=(20, 52))])])
    # Caption above value: reads the same way in both directions.
    arabic = obj("ArabicRow", [rect(), vgroup(SP["xs"])], [
        caption("Caption", "arabicCaption"),
        obj("Arabic", [rect(), dict(label("arabicSample", "subtitle", "style:secondary",
                                          MIDDLE_LEFT, True, wrap=False), shapeAlways=True),
                       element(90)])])
    localised = obj("LocalisedRow", [rect(), vgroup(SP["xs"])], [
        caption("Caption", "localisedCaption"),
        obj("Language", [rect(), label("language", "subtitle", "style:primaryDark", MIDDLE_LEFT,
                                       True, wrap=False, table="Common"), element(90)])])
    return card("Text", "secText", sample + aligned + [wrapped, best_fit, arabic, localised])


def buttons_section():
    claim = [{"target": "@../Status#Label",
              "op": "SetText", "arg": "+100"}]
    return card("Buttons", "secButtons", [
        obj("ClaimRow", [rect(), hgroup(SP["m"]), element(SP["buttonHeight"])], [
            button("Claim", "btnClaim", "style:primary", on_click=claim, width=640),
            obj("Status", [rect(), label("claimStatus", "body", "style:primaryDark", MIDDLE_CENTER,
                                         True, best_fit=(24, TYPE["body"])),
                           element(SP["buttonHeight"], None, 1)])]),
        obj("PairRow", [rect(), hgroup(SP["m"], expand_width=True), element(SP["buttonHeight"])], [
            button("Shop", "btnShop", "style:secondary"),
            button("Unavailable", "btnDisabled", "style:disabled", "style:text", False)]),
    ])


def toggles_section():
    tabs = obj("Tabs", [rect(), {"type": "ToggleGroup"}, hgroup(SP["s"], expand_width=True),
                        element(120)],
               [segment("New", "tabNew", True), segment("Current", "tabCurrent", False),
                segment("Closed", "tabClosed", False)])
    return card("Toggles", "secToggles", [
        checkbox("Music", "music", True), checkbox("Sound", "sfx", False),
        checkbox("Vibration", "vibration", True),
        caption("GroupCaption", "groupCaption"), tabs])


def fields_section():
    return card("Fields", "secFields", [
        field("Name", "fieldName", "placeholderName", STANDARD, 12),
        field("Email", "fieldEmail", "placeholderEmail", EMAIL, 64, "player@kivo.app"),
        field("Password", "fieldPassword", "placeholderPassword", PASSWORD, 16, "secret42"),
        obj("NumbersRow", [rect(), hgroup(SP["m"], expand_width=True, control_height=True)], [
            field("Amount", "fieldAmount", "placeholderAmount", INTEGER, 6, "250"),
            field("Pin", "fieldPin", "placeholderPin", PIN, 4)]),
    ])


def choices_section():
    # The options follow the language (and are shaped for Arabic) through LocalizeDropdown.
    options = [{"text": {"table": "Gallery", "key": key}, "sprite": "sprites/" + s + ".png"}
               for key, s in (("optionCoins", "coin"), ("optionTickets", "ticket"),
                              ("optionTrophy", "trophy"), ("optionStar", "star"))]
    row_h = SP["rowHeight"]
    template = obj("Template", [rect((0, 0), (1, 0), (0.5, 1), (0, -8), (0, row_h * 4 + 32)),
                                image("card", sliced=True),
                                {"type": "ScrollRect", "content": "@./Viewport/Content",
                                 "viewport": "@./Viewport#RectTransform", "horizontal": False,
                                 "movementType": CLAMPED}],
                   [obj("Viewport", [stretch(0, 0, 16, 16), {"type": "RectMask"}],
                        [obj("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0))])])],
                   active=False)
    dropdown = obj("Dropdown", [rect(), image("input_field", sliced=True),
                                {"type": "Dropdown", "captionText": "@./Label#Label",
                                 "captionImage": "@./Icon#Image", "template": "@./Template",
                                 "itemPrefab": "@prefab:DropdownItem", "itemHeight": row_h,
                                 "value": 0, "colors": {"pressedColor": "#F0F2F7"}},
                                {"type": "LocalizeDropdown", "options": options},
                                element(SP["fieldHeight"])],
                   [obj("Icon", [rect((0, 0.5), (0, 0.5), (0, 0.5), (40, 0), (88, 88)),
                                 image("coin", aspect=True, raycast=False)]),
                    obj("Label", [stretch(152, 120, 0, 0), label(None, "body", wrap=False, text="")]),
                    obj("Arrow", [rect((1, 0.5), (1, 0.5), (0.5, 0.5), (-72, 0), (64, 64)),
                                  image("dropdown_arrow", "style:textMuted", raycast=False)]),
                    template])
    slider = obj("Slider", [rect(), {"type": "Slider", "fillRect": "@./FillArea/Fill",
                                     "handleRect": "@./HandleArea/Handle",
                                     "targetGraphic": "@./HandleArea/Handle#Image", "value": 0.65,
                                     "colors": {"pressedColor": "style:pressed"}},
                            element(96, None, 1)],
                    [obj("Background", [rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (0, 20)),
                                        image("scroll_bar", "style:border", sliced=True)]),
                     obj("FillArea", [rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (0, 20))],
                         [obj("Fill", [rect((0, 0), (0.5, 1), (0.5, 0.5), (0, 0), (0, 0)),
                                       image("scroll_bar", "style:primary", sliced=True,
                                             raycast=False)])]),
                     obj("HandleArea", [stretch(44, 44, 0, 0)],
                         [obj("Handle", [rect((0.5, 0), (0.5, 1), (0.5, 0.5), (0, 0), (88, 0)),
                                         image("toggle_knob", aspect=True)])])])
    return card("Choices", "secChoices", [
        caption("DropdownCaption", "dropdownCaption"), dropdown,
        caption("SliderCaption", "sliderCaption"),
        obj("SliderRow", [rect(), hgroup(SP["m"]), element(96)], [
            obj("Min", [rect(), label(None, "caption", "style:textMuted", MIDDLE_CENTER, True,
                                      wrap=False, text="0"), element(None, 64)]),
            slider,
            obj("Max", [rect(), label(None, "caption", "style:textMuted", MIDDLE_CENTER, True,
                                      wrap=False, text="100"), element(None, 88)])]),
    ])


def images_section():
    return card("Images", "secImages", [
        caption("SimpleCaption", "imgSimple"),
        obj("Simple", [rect(), hgroup(SP["l"]), element(150)],
            [picture("Coin", "coin"), picture("Ticket", "ticket"), picture("Trophy", "trophy"),
             picture("Star", "star")]),
        caption("SlicedCaption", "imgSliced"),
        obj("Panel", [rect(), image("panel", "style:secondary", sliced=True), element(200)],
            [obj("Coin", [rect((0, 0.5), (0, 0.5), (0, 0.5), (48, 0), (112, 112)),
                          image("coin", aspect=True, raycast=False)]),
             obj("Label", [stretch(192, 48, 0, 0),
                           label("panelText", "subtitle", "style:textOnPrimary", MIDDLE_LEFT, True,
                                 best_fit=(28, TYPE["subtitle"]))])]),
        caption("TintedCaption", "imgTinted"),
        obj("Tinted", [rect(), hgroup(SP["m"]), element(160)],
            [icon_tile("Menu", "menu", "style:primary"), icon_tile("Close", "close", "style:danger"),
             icon_tile("Back", "back_arrow", "style:secondary"),
             icon_tile("Tick", "checkbox_tick", "style:accent"),
             icon_tile("Muted", "menu", "style:textMuted")]),
    ])


def scroll_section():
    cards = [obj("Room%d" % i, [rect(), image("card", sliced=True), element(300, 260),
                                 vgroup(SP["xs"], (24, 24, 36, 40), MIDDLE_CENTER)],
                 [obj("Icon", [rect(), image(s, aspect=True, raycast=False), element(140)]),
                  obj("Label", [rect(), label(None, "body", align=MIDDLE_CENTER, bold=True,
                                              wrap=False, text=str(i)), element(64)])])
             for i, s in enumerate(["coin", "ticket", "trophy", "star"] * 2, 1)]
    horizontal = obj("Horizontal", [rect(), {"type": "RectMask"}, element(300),
                                    {"type": "ScrollRect", "content": "@./Content",
                                     "vertical": False, "movementType": ELASTIC}],
                     [obj("Content", [rect((0, 0), (0, 1), (0, 0.5), (0, 0), (0, 0)),
                                      hgroup(SP["m"], (0, 0, 0, 0), MIDDLE_LEFT),
                                      {"type": "ContentSizeFitter", "horizontalFit": PREFERRED}],
                          cards)])
    names = ["Amira", "Youssef", "Lina", "Karim", "Salma", "Omar", "Nour", "Hedi", "Ines", "Sami"]
    rows = [obj("Row%d" % i, [rect(), image("input_field", "#F4F6FB", sliced=True),
                               hgroup(SP["m"], (36, 36, 0, 0)), element(SP["rowHeight"] - 20)],
                [obj("Rank", [rect(), label(None, "body", "style:textMuted", MIDDLE_LEFT, True,
                                            wrap=False, text=str(i)), element(None, 72)]),
                 obj("Name", [rect(), label(None, "body", wrap=False, text=n),
                              element(None, None, 1)]),
                 obj("Coin", [rect(), image("coin", aspect=True, raycast=False), element(64, 64)]),
                 obj("Score", [rect(), label(None, "body", "style:text", MIDDLE_RIGHT, True,
                                             wrap=False, text=str(5000 - i * 370)),
                               element(None, 140)])])
            for i, n in enumerate(names, 1)]
    vertical = obj("Vertical", [rect(), image("input_field", sliced=True), {"type": "RectMask"},
                                element(480),
                                {"type": "ScrollRect", "content": "@./Content",
                                 "horizontal": False, "movementType": ELASTIC}],
                   [obj("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0)),
                                    vgroup(SP["s"], (20, 20, 20, 20)),
                                    {"type": "ContentSizeFitter", "verticalFit": PREFERRED}],
                        rows)])
    return card("Scrolls", "secScroll", [caption("HorizontalCaption", "horizontalCaption"),
                                         horizontal,
                                         caption("VerticalCaption", "verticalCaption"), vertical])


def chip(name, text, color):
    return obj(name, [rect(), image("input_field", color, sliced=True), element(100, None, 1)],
               [obj("Label", [stretch(16, 16, 0, 0),
                              label(None, "body", "style:textOnPrimary", MIDDLE_CENTER, True,
                                    wrap=False, text=text)])])


def layout_section():
    vertical = obj("Vertical", [rect(), vgroup(SP["s"])],
                   [chip("A", "1", "style:primary"), chip("B", "2", "style:primaryDark"),
                    chip("C", "3", "style:secondary")])
    horizontal = obj("Horizontal", [rect(), hgroup(SP["s"], expand_width=True), element(100)],
                     [chip("A", "1", "style:accent"), chip("B", "2", "style:danger"),
                      chip("C", "3", "style:secondary")])
    cells = [obj("Cell%d" % i, [rect(), image("panel", color, sliced=True, ppu=2)],
                 [obj("Label", [stretch(), label(None, "subtitle", "style:textOnPrimary",
                                                 MIDDLE_CENTER, True, wrap=False, text=str(i))])])
             for i, color in enumerate(["style:primary", "style:secondary", "style:accent",
                                        "style:danger"] * 2, 1)]
    grid = obj("Grid", [rect(), {"type": "GridLayoutGroup", "cellSize": [284, 160],
                                 "spacing": [32, 32], "constraint": FIXED_COLUMNS,
                                 "constraintCount": 4, "childAlignment": UPPER_CENTER}], cells)
    return card("Layouts", "secLayout", [caption("VerticalCaption", "vertical"), vertical,
                                         caption("HorizontalCaption", "horizontal"), horizontal,
                                         caption("GridCaption", "grid"), grid])


def group_section():
    faded = obj("Faded", [rect(), {"type": "CanvasGroup", "alpha": 0.5, "interactable": False},
                          image("panel", "style:background", sliced=True, ppu=1.6),
                          hgroup(SP["m"], (40, 40, 32, 32)), element(224)],
                [obj("Trophy", [rect(), image("trophy", aspect=True, raycast=False),
                                element(120, 120)]),
                 obj("Label", [rect(), label("halfAlpha", "body", bold=True),
                               element(None, None, 1)]),
                 button("Button", "btnShop", "style:secondary", width=360, height=140)])
    return card("Group", "secGroup", [faded])


def header():
    return obj("Header", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, HEADER_HEIGHT)),
                          image(None, "style:primary")],
               [obj("Title", [stretch(INSET, 420, 56, 124),
                              label("title", "title", "style:textOnPrimary", MIDDLE_LEFT, True,
                                    wrap=False, best_fit=(48, TYPE["title"]))]),
                obj("Subtitle", [rect((0, 0), (1, 0), (0.5, 0), ((INSET - 420) / 2, 56), (-(INSET + 420), 64)),
                                 label("subtitle", "caption", "#FFFFFFD9", MIDDLE_LEFT, wrap=False,
                                       best_fit=(24, TYPE["caption"]))]),
                obj("Balance", [rect((1, 0.5), (1, 0.5), (1, 0.5), (-PAGE_PAD, 0), (320, 112)),
                                image("button", "#FFFFFF", sliced=True, ppu=1.4, raycast=False)],
                    [obj("Coin", [rect((0, 0.5), (0, 0.5), (0, 0.5), (20, 4), (76, 76)),
                                  image("coin", aspect=True, raycast=False)]),
                     obj("Amount", [stretch(112, 28, 0, 8),
                                    label(None, "subtitle", "style:text", MIDDLE_RIGHT, True,
                                          wrap=False, text="1 250",
                                          best_fit=(28, TYPE["subtitle"]))])])])


def scene():
    sections = [text_section(), buttons_section(), toggles_section(), fields_section(),
                choices_section(), images_section(), scroll_section(), layout_section(),
                group_section()]
    content = obj("Content", [rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 0)),
                              vgroup(SP["l"], (PAGE_PAD, PAGE_PAD, PAGE_PAD, SP["xl"] * 2)),
                              {"type": "ContentSizeFitter", "verticalFit": PREFERRED}], sections)
    scroll = obj("Scroll", [stretch(0, 0, HEADER_HEIGHT, 0),
                            {"type": "ScrollRect", "content": "@./Viewport/Content",
                             "viewport": "@./Viewport#RectTransform", "horizontal": False,
                             "movementType": ELASTIC}],
                 [obj("Viewport", [stretch(), {"type": "RectMask"}, image(None, "#00000000")],
                      [content])])
    canvas = obj("Canvas", [rect((0, 0), (0, 0), (0, 0), (0, 0), (1440, 2560)),
                            {"type": "Canvas"}],
                 [obj("Background", [stretch(), image(None, "style:background", raycast=False)]),
                  scroll, header()])
    return {"roots": [canvas]}


def dump(o, indent=0):
    """Objects one per line block, each component on one line: diffs stay readable."""
    pad = "  " * indent
    if isinstance(o, dict) and "roots" in o:
        return '{"roots": [\n' + ",\n".join(dump(r, 1) for r in o["roots"]) + "\n]}"
    lines = [pad + "{" + '"name": ' + json.dumps(o["name"], ensure_ascii=False) +
             (', "active": false' if o.get("active") is False else "") + ', "components": [']
    lines.append(",\n".join(pad + "    " + json.dumps(c, ensure_ascii=False) for c in o["components"]))
    if o.get("children"):
        lines.append(pad + '  ], "children": [')
        lines.append(",\n".join(dump(c, indent + 2) for c in o["children"]))
    lines.append(pad + "]}")
    return "\n".join(lines)


def main():
    out = ROOT / "assets/scenes/Gallery.json"
    text = dump(scene()) + "\n"
    if "--check" in sys.argv:
        if out.read_text() != text:
            sys.exit("assets/scenes/Gallery.json is out of date: run scripts/make_gallery.py")
        return
    out.write_text(text)


if __name__ == "__main__":
    main()
