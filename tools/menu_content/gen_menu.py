#!/usr/bin/env python3
# Generates the menu scene (scene index 0): the backdrop by day and night, the wardrobe's
# preview hero, the menu bar and every page of the menu driver, the quit confirmation, the
# save's notice and the cover over scene changes.
#
#   python3 gen_menu.py ASSETS_DIR          (make content: into assets/)
#   python3 gen_menu.py --show-page N ASSETS_DIR
#                                           page N (or "notice": the notice with its longest
#                                           sentence) shown at start, for looking at a layout
#                                           without the driver (never checked in)
#
# Every file it writes starts with a "$generated" key naming this script; a test regenerates into
# a temporary folder and fails when assets/ differs (tools/menu_content/check_generated.sh).
#
# Layout. The canvas's reference resolution is 1920 x 1080, matched half by width and half by
# height. The driver widens it to 2200 x 1080 on very wide screens (2400 x 1080 gives a canvas of
# about 2298 x 1034), so everything stays inside 1920 x 1034 around the centre: the menu bar takes
# the top 130 units, the pages lie between y = -500 and y = +385 from the centre.
#
# Names. A scene object that a driver field refers to carries the field's name, an array's
# elements the name followed by the index; the child order the driver indexes is kept (a trick
# button's child 1 is its price tag, whose child 0 is the price; an outfit slot's child 0 is its
# price tag, whose child 0 is the price). Key bindings (assets/content/keys.json) and scripts
# reach the buttons by these names.
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scene_content"))
from scene_ui import (MIDDLE_CENTER, MIDDLE_LEFT, MIDDLE_RIGHT, STRETCH, Own, Ref,  # noqa: E402
                      image, label, obj, r, rect, resolve, shade, ui, write_generated)
from localized_labels import keyed_label, localize_labels  # noqa: E402

GENERATED = "by tools/menu_content/gen_menu.py; edit the generator, not this file"
REPO = os.path.join(HERE, "..", "..")
REPO_ASSETS = os.path.join(REPO, "assets")


def published_operations(folder):
    """The operations the components of src/FOLDER publish for scene bindings."""
    names = set()
    path = os.path.join(REPO, "src", folder)
    for name in sorted(os.listdir(path)) if os.path.isdir(path) else []:
        if name.endswith(".cpp"):
            with open(os.path.join(path, name)) as f:
                names.update(re.findall(r'registerMethod\("(\w+)"', f.read()))
    return names


def registered_types():
    """The component types the game registers (src/game_components.cpp)."""
    with open(os.path.join(REPO, "src", "game_components.cpp")) as f:
        return set(re.findall(r"registerComponentType<(\w+)>", f.read()))


MENU_OPERATIONS = published_operations("menu")
TYPES = registered_types()

# The services' components (rewarded video, host bridge, publisher entries). A scene naming a
# component type the game does not register stops the scene's load, so each goes into the scene
# once the game registers it; when one starts to be, the generated-content test fails until
# `make content` writes the scene with it.
SERVICE_TYPES = ["AdHelper", "adsManager", "socialManager", "EmailManager", "MoreGameManager",
                 "PolicyManager", "ZhuxiaoManager", "JumpSceneOpenAD", "ButtonOpenAD"]


def service(type_name):
    return type_name in TYPES


def bind(method, arg=None):
    """A touch-up action running a menu driver operation."""
    assert method in MENU_OPERATIONS, "menuManager does not publish %s" % method
    a = {"target": Ref("menuManager"), "method": method}
    if arg is not None:
        a["arg"] = arg
    return [a]


# --------------------------------------------------------------------------------------------
# Look.

BAR = "#0B1424B8"          # the menu bar
PANEL = "#101A2CE8"        # page panels: the sky barely shows through
CELL_BACK = "#1C2A44E0"    # slot and row backings
BLUE = "#2E7DD2E8"
GREEN = "#3FA35EE8"
ORANGE = "#E08A20E8"
RED = "#C8443AE8"
GREY = "#5A6478E8"
GOLD_TEXT = "#FFE082"
SOFT_TEXT = "#C9D6E8"

# Upgrade cells: [0] up to the selected level, [1] bought above it, [2] not bought.
JUMP_CELL_COLORS = ["#FFC83DFF", "#8A7A52FF", "#2A3448FF"]
FLIP_CELL_COLORS = ["#4FC3F7FF", "#4A7488FF", "#2A3448FF"]
# Tricks: [0] an owned trick's button; [1] and [2] the other states' looks, for reference.
TRICK_COLORS = ["#3FA35EE8", "#2E5C9AE8", "#5A6478E8"]
TRICK_NAMES = ["团身", "屈体", "直体", "分腿", "反弓", "转体"]

PAGES = [  # number, object name suffix, icon sprite, caption
    (0, "menuIconLevels", "关卡"),
    (1, "menuIconUpgrades", "升级"),
    (2, "menuIconWardrobe", "衣柜"),
    (4, "menuIconSettings", "设置"),
    (5, "menuIconLeaderboard", "排行"),
    (6, "menuIconStats", "统计"),
]
PAGE_SLOTS = 8  # page numbers 0 .. 7; 3 is the options page (reached from the settings page,
                # no bar button), 5 opens the leaderboard instead, 7 the key page (from the
                # options page)

# The menu's own sprites in assets/content/sprites.json (icons of the icon font).
ICONS = {
    "menuIconLevels": "terrain", "menuIconUpgrades": "trending_up",
    "menuIconWardrobe": "checkroom", "menuIconSettings": "settings",
    "menuIconLeaderboard": "leaderboard", "menuIconStats": "insights",
    "menuIconQuit": "logout", "menuIconLock": "lock_open", "menuIconSun": "light_mode",
    "menuIconMoon": "dark_mode", "menuIconMinus": "remove", "menuIconPlus": "add",
    "menuIconUpgrade": "upgrade", "menuIconMusic": "music_note", "menuIconEffects": "volume_up",
    "menuIconQuality": "high_quality", "menuIconRecord": "videocam",
    "menuIconTutorial": "school", "menuIconPolicy": "policy", "menuIconEmail": "email",
    "menuIconMoreGames": "games", "menuIconAccount": "person_remove", "menuIconInfo": "info",
    "menuIconArcade": "flag", "menuIconFree": "all_inclusive", "menuIconJump": "height",
    "menuIconFlip": "autorenew", "menuIconTricks": "sports_gymnastics",
    "menuIconOptions": "tune", "menuIconBack": "arrow_back",
    "menuIconGhosts": "people_outline",
    "menuIconLanguage": "translate",
    # Play for everyone (the options page's slots 1 .. 11 and the key page).
    "menuIconBlood": "water_drop", "menuIconScale": "zoom_in", "menuIconOneHand": "back_hand",
    "menuIconToggle": "touch_app", "menuIconMotion": "motion_photos_off",
    "menuIconKeys": "keyboard", "menuIconPad": "sports_esports", "menuIconReset": "restart_alt",
}


def load_json(rel):
    with open(os.path.join(REPO_ASSETS, rel)) as f:
        return json.load(f)


GAME = load_json("content/globalManager.json")
LEVEL_COUNT = len(GAME["levels"])
MATERIALS = load_json("content/materials.json")["materials"]


# --------------------------------------------------------------------------------------------
# Widgets.

def text(name, pos, size, words, font, color="#FFFFFF", align=MIDDLE_CENTER, anchor=(0.5, 0.5),
         pivot=(0.5, 0.5)):
    return ui(name, rect(anchor=anchor, pos=pos, size=size, pivot=pivot),
              [label(words, font, color, align)])


def icon(name, pos, size, sprite, color="#FFFFFF"):
    return ui(name, rect(pos=pos, size=(size, size)), [image(sprite, color)])


def button(name, pos, size, color, up, children=(), sprite="uiPanel", anchor=(0.5, 0.5),
           pivot=(0.5, 0.5), active=True, extra=()):
    """The game's touch button acting on release; its own image takes the touch and darkens
    while held or inactive."""
    comp = {"type": "button", "interactable": True, "targetGraphics": [Own()],
            "pressColor": [shade(color, 0.55)], "touchDown": [], "touchUp": list(up)}
    return ui(name, rect(anchor=anchor, pos=pos, size=size, pivot=pivot),
              [image(sprite, color, touch=True), comp] + list(extra), children, active=active)


def icon_text_button(name, pos, size, color, up, icon_sprite, words, font=44, active=True,
                     anchor=(0.5, 0.5), pivot=(0.5, 0.5), text_name="caption", extra=()):
    """A button with an icon at its left and a caption filling the rest."""
    w, h = size
    isz = min(h - 24, 72)
    return button(name, pos, size, color, up, [
        icon("icon", (-w / 2 + 16 + isz / 2, 0), isz, icon_sprite),
        text(text_name, ((isz + 8) / 2, 0), (w - isz - 40, h), words, font)],
        active=active, anchor=anchor, pivot=pivot, extra=extra)


def panel(name, pos, size, children=(), color=PANEL, active=True):
    return ui(name, rect(pos=pos, size=size), [image("uiPanel", color)], children, active=active)


# The host's advert placement asked for each time a page is shown.
PAGE_PLACEMENTS = {0: "homePage", 4: "set"}


def page(number, children):
    # Hidden in the scene: the driver shows page 0 at start and each page as it is chosen.
    comps = []
    if number in PAGE_PLACEMENTS and service("JumpSceneOpenAD"):
        comps.append({"type": "JumpSceneOpenAD", PAGE_PLACEMENTS[number]: True})
    return ui("menuPages%d" % number, rect(**STRETCH), comps, children, active=False)


def price_tag(name, pos, size, font, active=True):
    """A price: child 0 the number (what the driver writes), child 1 the coin."""
    w, h = size
    return ui(name, rect(pos=pos, size=size), [image("uiPanel", "#0B1222D0")], [
        text("priceText", (-h * 0.35, 0), (w - h - 10, h), "0", font, GOLD_TEXT),
        icon("coin", (w / 2 - h * 0.55, 0), h * 0.8, "uiCoin")], active=active)


# --------------------------------------------------------------------------------------------
# The menu bar: coins, the rewarded video, one button per page.

def menu_bar():
    ad_up = [{"target": Ref("AdHelper"), "method": "Ad2Coin"}] if service("AdHelper") else []
    children = [
        # Room for eight digits.
        ui("coinPanel", rect(anchor=(0, 0.5), pos=(40, 0), size=(330, 90), pivot=(0, 0.5)),
           [image("uiPanel", CELL_BACK)], [
               icon("coinIcon", (-120, 0), 70, "uiCoin"),
               text("coinCountText", (35, 0), (240, 80), "0", 48, GOLD_TEXT)]),
        button("ad2CoinBut", (390, 0), (210, 90), ORANGE, ad_up, [
            icon("icon", (-58, 0), 64, "uiVideo"),
            text("caption", (30, 0), (120, 80), "+100", 42)], anchor=(0, 0.5), pivot=(0, 0.5)),
    ]
    x0, step = 180 - 2.5 * 155, 155
    for k, (number, sprite, caption) in enumerate(PAGES):
        children.append(button("menuBarButtons%d" % number, (x0 + k * step, 0), (145, 112), BLUE,
                               bind("changePage", number), [
                                   icon("icon", (0, 16), 60, sprite),
                                   text("caption", (0, -34), (140, 40), caption, 30)]))
    # The game's name, in the player's language (assets/localization/menu.json).
    children.append(ui("title", rect(anchor=(1, 0.5), pos=(-40, 0), size=(280, 100),
                                     pivot=(1, 0.5)),
                       [label("布偶翻转", 56, GOLD_TEXT, MIDDLE_RIGHT), {"type": "LocalText"}]))
    return ui("menuBar", rect(anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1), size=(0, 130)),
              [image(None, BAR)], children)


# --------------------------------------------------------------------------------------------
# Page 0: the level page.

def level_page():
    dots = []
    for i in range(LEVEL_COUNT):
        x = (i - (LEVEL_COUNT - 1) / 2) * 46
        dots.append(ui("levelIndexCircle%d" % i, rect(pos=(x, -228), size=(24, 24)),
                       [image("uiCircle", "#FFFFFFA6")]))
    # The best score's panel grows to the right from x = -564.76 (its left edge in the driver's
    # table of long texts); for shorter texts it keeps this size.
    best_w = 330
    children = [
        panel("levelNamePanel", (0, 328), (400, 76), [
            ui("levelNameText", rect(**STRETCH), [label("关卡 1", 50)])]),
        panel("previewFrame", (0, 40), (836, 476), color="#0B1222E0"),
        ui("levelPanelPreviewImage", rect(pos=(0, 40), size=(820, 461)),
           [image(GAME["levels"][0]["image"], "#FFFFFF")]),
        button("prevLevelBut", (-560, 40), (120, 150), GREY, bind("changeCurrentLevel", False),
               [icon("icon", (8, 0), 80, "uiPrev")]),
        button("nextLevelBut", (560, 40), (120, 150), GREY, bind("changeCurrentLevel", True),
               [icon("icon", (0, 0), 80, "uiNext")]),
    ] + dots + [
        panel("levelBestScorePanel", (-564.76 + best_w / 2, -300), (best_w, 70), [
            ui("bestScoreLevelText", rect(**STRETCH), [label("最好成绩: 0", 36, GOLD_TEXT)])]),
        button("dayTimeSwitch", (420, -300), (240, 84), GREY, bind("changeDayTime"), [
            ui("sunImage", rect(pos=(-55, 0), size=(64, 64)), [image("menuIconSun", "#FFD54F")]),
            ui("moonImage", rect(pos=(55, 0), size=(64, 64)),
               [image("menuIconMoon", "#B3C7FF")])]),
        # Wide enough for the English mode names at every screen size.
        icon_text_button("arcadeModeBut", (-445, -412), (270, 100), BLUE, bind("changeGameMode", 0),
                         "menuIconArcade", "闯关"),
        icon_text_button("freeModeBut", (-165, -412), (270, 100), BLUE, bind("changeGameMode", 1),
                         "menuIconFree", "自由"),
        icon_text_button("playButton", (330, -412), (400, 112), GREEN, bind("loadLevel"),
                         "uiPlay", "开始", font=56),
        button("buyLevelBut", (0, -360), (480, 120), ORANGE, bind("buyLevel"), [
            icon("icon", (-175, 0), 76, "menuIconLock"),
            text("caption", (-55, 0), (150, 100), "解锁", 48),
            text("buyLevelButText", (85, 0), (150, 100), "0", 48, GOLD_TEXT),
            icon("coin", (190, 0), 64, "uiCoin")], active=False),
        icon_text_button("quitBut", (115, 70), (200, 90), GREY, bind("askQuit"), "menuIconQuit",
                         "退出", font=40, anchor=(0, 0)),
    ]
    return page(0, children)


# --------------------------------------------------------------------------------------------
# Page 1: upgrades and tricks.

def track(prefix, buy_name, price_name, title, title_icon, y, colors):
    cells = []
    for k in range(6):
        cells.append(ui("%sCells%d" % (prefix, k), rect(pos=(-215 + 86 * k, 20), size=(74, 54)),
                        [image("uiPanel", colors[2])]))
    op = {"jumpPower": ("jumpPowerMinus", "jumpPowerPlus", "jumpPowerUpgrade"),
          "flipSpeed": ("flipSpeedMinus", "flipSpeedPlus", "flipSpeedUpgrade")}[prefix]
    return panel(prefix + "Panel", (-470, y), (860, 340), [
        icon("titleIcon", (-370, 120), 60, title_icon, GOLD_TEXT),
        text("title", (-130, 120), (400, 70), title, 46, align=MIDDLE_LEFT),
    ] + cells + [
        button(prefix + "MinusBut", (-330, 20), (100, 100), GREY, bind(op[0]),
               [icon("icon", (0, 0), 70, "menuIconMinus")]),
        button(prefix + "PlusBut", (330, 20), (100, 100), GREY, bind(op[1]),
               [icon("icon", (0, 0), 70, "menuIconPlus")], active=False),
        button(buy_name, (0, -110), (360, 90), ORANGE, bind(op[2]), [
            icon("icon", (-140, 0), 60, "menuIconUpgrade"),
            keyed_label(text("caption", (-55, 0), (100, 80), "升级", 40), "menu.upgradeBuy"),
            text(price_name, (55, 0), (110, 80), "0", 42, GOLD_TEXT),
            icon("coin", (135, 0), 56, "uiCoin")]),
    ])


def trick_button(t):
    owned = t == 0
    col, row = t % 3, t // 3
    # Child 0 the picture, child 1 the price tag (child 0 the price), child 2 the name.
    return button("trickBut%d" % t, (-270 + 270 * col, 115 - 290 * row), (240, 260),
                  TRICK_COLORS[0] if owned else TRICK_COLORS[1], bind("unlockTrick", t), [
                      icon("picture", (0, 50), 110, "trick%d" % t),
                      price_tag("priceTag", (0, -92), (190, 56), 36, active=not owned),
                      text("name", (0, -30), (220, 50), TRICK_NAMES[t], 36)])


def upgrades_page():
    return page(1, [
        track("jumpPower", "jumpPlusBuyBut", "jumpPowerPriceText", "跳跃力", "menuIconJump", 200,
              JUMP_CELL_COLORS),
        track("flipSpeed", "flipSpeedPlusBuyBut", "flipSpeedPriceText", "翻转速度",
              "menuIconFlip", -180, FLIP_CELL_COLORS),
        panel("tricksPanel", (470, 10), (860, 740), [
            icon("titleIcon", (-370, 315), 60, "menuIconTricks", GOLD_TEXT),
            text("title", (-130, 315), (400, 70), "技巧", 46, align=MIDDLE_LEFT),
        ] + [trick_button(t) for t in range(6)]),
    ])


# --------------------------------------------------------------------------------------------
# Page 2: the wardrobe. The dressed hero stands in the 3D scene at the page's left.

def colour_row(kind, caption, y, materials, op):
    cells = []
    for k, m in enumerate(materials):
        cells.append(button("%sColorCells%d" % (kind, k), (100 + 90 * k, y), (76, 76),
                            MATERIALS[m]["color"], bind(op, k), sprite="uiCircle"))
    # Over the cells, never in the way of a touch.
    border = ui("%sColorBorder" % kind, rect(pos=(100.4, y), size=(96, 96)),
                [image("uiRing", "#FFE082")])
    return [text(kind + "ColorTitle", (-10, y), (100, 70), caption, 40, align=MIDDLE_LEFT)] + \
        cells + [border]


def wardrobe_page():
    slots, backs = [], []
    for s in range(6):
        x, y = 110 + 240 * (s % 3), 10 - 235 * (s // 3)
        backs.append(ui("clothSlotBack%d" % s, rect(pos=(x, y), size=(210, 210)),
                        [image("uiPanel", CELL_BACK)]))
        outfit = GAME["defaultClothes"][s]
        # Child 0 the price tag (child 0 the price); the slot's own image shows the outfit.
        comp = {"type": "button", "interactable": True, "targetGraphics": [Own()],
                "pressColor": ["#707070FF"], "touchDown": [],
                "touchUp": bind("clothButtonPressed", s)}
        slots.append(ui("clothBut%d" % s, rect(pos=(x, y), size=(140, 140)),
                        [image(outfit["image"], "#FFFFFF", touch=True), comp],
                        [price_tag("priceTag", (0, -84), (150, 44), 30,
                                   active=not outfit["purchased"])]))
    # Behind the slots: the highlight around the outfit worn.
    border = ui("clothBorder", rect(pos=(110, 10), size=(228, 228)), [image("uiPanel", "#FFC83D")])
    children = [panel("wardrobePanel", (360, -45), (1000, 850))]
    children += colour_row("skin", "肤色", 300, GAME["defaultSkinMaterials"], "changeSkinMaterial")
    children += colour_row("hair", "发色", 190, GAME["defaultHairMaterials"], "changeHairMaterial")
    children += backs + [border] + slots + [
        button("clothPageBackBut", (200, -420), (110, 90), GREY, bind("clothPageBack"),
               [icon("icon", (8, 0), 60, "uiPrev")], active=False),
        text("clothPageStatusText", (350, -420), (170, 80), "1/1", 44),
        button("clothPageNextBut", (500, -420), (110, 90), GREY, bind("clothPageNext"),
               [icon("icon", (0, 0), 60, "uiNext")]),
    ]
    return page(2, children)


def wardrobe_hero(shown):
    """A copy of the hero's animated body, without its physics: the driver dresses it, and its
    parent plays the hero's idle."""
    hero = load_json("prefabs/hero.json")
    model = next(c for c in hero["children"] if c["name"] == "heroModel")
    keep = {"SkinnedMeshRenderer"}

    def strip(o):
        out = {k: v for k, v in o.items() if k not in ("components", "children")}
        comps = [c for c in o.get("components", []) if c["type"] in keep]
        if comps:
            out["components"] = comps
        if o.get("children"):
            out["children"] = [strip(c) for c in o["children"]]
        return out

    body = strip(model)
    body["name"] = "shopHeroMeshRenderer"
    smr = body["components"][0]
    # The bones as paths from the scene's root.
    smr["bones"] = [b.replace("@heroModel", "@shopHero/shopHeroMeshRenderer", 1)
                    for b in smr["bones"]]
    body["transform"] = {"position": [0, 2.20075, 0]}  # the feet on the parent's origin
    # Hidden until the wardrobe is shown.
    return obj("shopHero", pos=(-2.05, -0.25, -4.0), euler=(0, 165, 0), active=shown,
               comps=[{"type": "Animator", "controller": "hero"}],
               children=[body, obj("podium", pos=(0, -0.06, 0), scale=(1.1, 0.12, 1.1),
                                   comps=[{"type": "MeshRenderer", "mesh": "scene_cylinder",
                                           "materials": ["barPost"]}])])


# --------------------------------------------------------------------------------------------
# Page 4: settings; the publisher's entries; page 6: statistics.

def setting_row(y, sprite, caption, value_name, op):
    return [
        icon(value_name + "Icon", (-560, y), 64, sprite, GOLD_TEXT),
        text(value_name + "Label", (-385, y), (250, 80), caption, 44, align=MIDDLE_LEFT),
        button(value_name + "But", (-130, y), (180, 90), BLUE, bind(op), [
            ui(value_name, rect(**STRETCH), [label("开", 46)])]),
    ]


def language_row():
    """Chinese or English: the button names the language shown, in its own words."""
    row = setting_row(-220, "menuIconLanguage", "语言", "languageText", "changeLanguage")
    row[-1]["children"][0]["components"][1]["text"] = "中文"
    return row


def publisher_entry(name, y, sprite, words, type_name):
    comps = [{"type": "UiButton"}]
    if service(type_name):
        comps.append({"type": type_name})
    return ui(name, rect(pos=(330, y), size=(460, 90)), [image("uiPanel", GREY, touch=True)] + comps,
              [icon("icon", (-180, 0), 62, sprite), text("caption", (35, 0), (360, 90), words, 42)])


def settings_page():
    children = [panel("settingsPanel", (0, -40), (1340, 840))]
    children += setting_row(260, "menuIconMusic", "音乐", "settingMusicText",
                            "changeAudioMusicState")
    children += setting_row(140, "menuIconEffects", "音效", "settingAudioEffectsText",
                            "changeAudioEffectsState")
    children += setting_row(20, "menuIconQuality", "画质", "settingsGraphicsQText",
                            "changeGraphicQuality")
    children += setting_row(-100, "menuIconRecord", "录制回放", "recordGameplayButText",
                            "changeRecordGameplay")
    children += language_row()
    children += [
        icon_text_button("replayTutorialBut", (330, 260), (460, 90), BLUE, bind("replayTutorial"),
                         "menuIconTutorial", "重玩教程", font=42),
        icon_text_button("privacyPolicyBut", (330, 140), (460, 90), BLUE,
                         bind("showPrivacyPolice"), "menuIconPolicy", "隐私政策", font=42),
        # The host may hide any of these; the ones it is likeliest to hide come last.
        publisher_entry("PolicyManager", 20, "menuIconPolicy", "发行商条款", "PolicyManager"),
        publisher_entry("MoreGameManager", -100, "menuIconMoreGames", "更多游戏", "MoreGameManager"),
        publisher_entry("ZhuxiaoManager", -220, "menuIconAccount", "注销账号", "ZhuxiaoManager"),
    ]
    email = []
    if service("EmailManager"):
        email.append({"type": "EmailManager", "EmailNum": Ref("EmailNum")})
    # The options page (3): play and accessibility choices beyond the settings above.
    children.append(icon_text_button("moreOptionsBut", (-316, -340), (552, 90), BLUE,
                                     bind("changePage", 3), "menuIconOptions", "更多选项",
                                     font=42))
    children.append(ui("EmailManager", rect(pos=(0, -415), size=(1200, 60)),
                       [image("uiPanel", "#0B1222A0")] + email, [
                           icon("icon", (-560, 0), 48, "menuIconEmail", SOFT_TEXT),
                           ui("EmailNum", rect(pos=(30, 0), size=(1080, 60)),
                              [label("", 36, SOFT_TEXT)])]))
    return page(4, children)


# Page 3: options, in two columns of rows like the settings page's. Each row is a slot of
# OPTION_SLOTS: 0 .. 5 the left column from the top, 6 .. 11 the right one.
OPTION_SLOTS = [(x, y) for x in (0, 680) for y in (200, 80, -40, -160, -280, -400)]


def option_row(slot, sprite, caption, value_name, op, arg=None, value="开"):
    """A row of the options page: icon, caption and a button whose label (value_name) the
    driver writes."""
    x, y = OPTION_SLOTS[slot]
    return [
        icon(value_name + "Icon", (x - 560, y), 64, sprite, GOLD_TEXT),
        text(value_name + "Label", (x - 385, y), (250, 80), caption, 40, align=MIDDLE_LEFT),
        button(value_name + "But", (x - 130, y), (180, 90), BLUE, bind(op, arg), [
            ui(value_name, rect(**STRETCH), [label(value, 40)])]),
    ]


def options_page():
    children = [panel("optionsPanel", (0, -40), (1340, 840)),
                text("optionsTitle", (0, 310), (600, 80), "更多选项", 52, GOLD_TEXT),
                icon_text_button("optionsBackBut", (-520, 310), (240, 80), GREY,
                                 bind("changePage", 4), "menuIconBack", "返回", font=38)]
    # Rows are added here by slot (see OPTION_SLOTS).
    children += ghosts_option_row()
    children += access_option_rows()
    return page(3, children)


def ghosts_option_row():
    """Slot 0: the ghosts of the best jumps on or off (menuManager.changeGhosts); the caption's
    wording comes from assets/localization/ghosts.json."""
    row = option_row(0, "menuIconGhosts", "幽灵", "ghostsValue", "changeGhosts")
    row[1]["components"].append({"type": "LocalText2"})
    return row


def localized(rows):
    """The rows' captions take their wording from the localization table (access.json)."""
    for o in rows:
        if o["name"].endswith("Label"):
            o["components"].append({"type": "LocalText2"})
    return rows


def access_option_rows():
    """Play for everyone: slots 1 .. 6 (the driver writes each value, menu_options.cpp)."""
    return localized(
        option_row(1, "menuIconBlood", "血迹效果", "bloodOptionText", "changeBloodOff") +
        option_row(2, "menuIconScale", "界面大小", "interfaceScaleText", "changeInterfaceScale",
                   value="100%") +
        option_row(3, "menuIconOneHand", "单手布局", "oneHandText", "changeOneHandLayout",
                   value="关") +
        option_row(4, "menuIconToggle", "点按切换", "toggleButtonsText", "changeToggleButtons",
                   value="关") +
        option_row(5, "menuIconMotion", "减少动态", "reducedMotionText", "changeReducedMotion",
                   value="关") +
        option_row(6, "menuIconKeys", "按键设置", "keyPageText", "changePage", 7, value="更改"))


# Page 7: the keys. A row per action (keys.json's "actions", in its order), its keyboard key and
# its pad button; pressing one waits for the new key. Slot 2a and 2a + 1 of remapKey.
KEY_ACTIONS = [("keyJump", "跳跃"), ("keyFlip1", "翻转 1"), ("keyFlip2", "翻转 2"),
               ("keyBack", "暂停/返回")]


def key_page():
    children = [panel("keysPanel", (0, -40), (1340, 840)),
                text("keysTitle", (0, 310), (600, 80), "按键设置", 52, GOLD_TEXT),
                icon_text_button("remapBackBut", (-520, 310), (240, 80), GREY,
                                 bind("changePage", 3), "menuIconBack", "返回", font=38),
                icon("keysKeyboardIcon", (60, 215), 64, "menuIconKeys", GOLD_TEXT),
                icon("keysPadIcon", (400, 215), 64, "menuIconPad", GOLD_TEXT)]
    for a, (name, caption) in enumerate(KEY_ACTIONS):
        y = 120 - 110 * a
        children += [
            ui(name + "Row", rect(pos=(0, y), size=(1200, 96)), [image("uiPanel", CELL_BACK)]),
            text(name + "Label", (-390, y), (380, 80), caption, 42, align=MIDDLE_LEFT),
            button(name + "KeyboardBut", (60, y), (300, 84), BLUE, bind("remapKey", 2 * a), [
                ui(name + "KeyboardText", rect(**STRETCH), [label("-", 40)])]),
            button(name + "PadBut", (400, y), (300, 84), BLUE, bind("remapKey", 2 * a + 1), [
                ui(name + "PadText", rect(**STRETCH), [label("-", 40)])]),
        ]
    children += [
        ui("remapMessage", rect(pos=(0, -300), size=(1200, 70)), [label("", 38, GOLD_TEXT)]),
        icon_text_button("remapResetBut", (0, -395), (420, 90), ORANGE, bind("resetKeys"),
                         "menuIconReset", "恢复默认", font=40),
    ]
    for o in children:
        if o["name"] in ("keysTitle",) or o["name"].endswith("Label"):
            o["components"].append({"type": "LocalText2"})
        if o["name"] in ("remapBackBut", "remapResetBut"):
            for c in o["children"]:
                if c["name"] == "caption":
                    c["components"].append({"type": "LocalText2"})
    return page(7, children)


STATS = ["总分", "跳跃次数", "两周翻", "三周翻", "比赛次数", "累计金币", "摔倒次数"]


def statistics_page():
    children = [panel("statsPanel", (0, -40), (960, 840)),
                text("statsTitle", (0, 325), (600, 80), "统计", 56, GOLD_TEXT)]
    for i, words in enumerate(STATS):
        y = 235 - 82 * i
        children += [
            ui("statsRow%d" % i, rect(pos=(0, y), size=(820, 70)), [image("uiPanel", CELL_BACK)]),
            text("statsLabel%d" % i, (-170, y), (440, 70), words, 40, align=MIDDLE_LEFT),
            text("statsValues%d" % i, (200, y), (360, 70), "0", 42, GOLD_TEXT,
                 align=MIDDLE_RIGHT),
        ]
    children.append(icon_text_button("leaderboardBut", (0, -380), (380, 90), BLUE,
                                     bind("showLeaderboard"), "menuIconLeaderboard", "排行榜",
                                     font=42))
    return page(6, children)


# --------------------------------------------------------------------------------------------
# Over the pages: the quit confirmation, the save's notice, the cover.

def overlay(name, children, extra=()):
    return ui(name, rect(**STRETCH), [image(None, "#05080FC0", touch=True)] + list(extra),
              children, active=False)


def quit_page():
    extra = [{"type": "JumpSceneOpenAD", "quit": True}] if service("JumpSceneOpenAD") else []
    return overlay("quitConfirmPage", [
        panel("quitDialog", (0, 0), (780, 420), color="#16223AF0"),
        text("quitTitle", (0, 90), (700, 100), "退出游戏？", 60),
        # No sits on the left, nearest the quit button: the keys' focus, moving on from that
        # button once the page covers it, lands on No, so Enter pressed twice does not quit.
        icon_text_button("quitYesBut", (180, -90), (300, 100), RED, bind("quitGame"),
                         "menuIconQuit", "退出"),
        icon_text_button("quitNoBut", (-180, -90), (300, 100), BLUE, bind("cancelQuit"),
                         "uiPrev", "取消"),
    ], extra)


# The longest sentence the driver tells (a save that cannot be written for now).
LONGEST_NOTICE = ("Your progress cannot be saved right now. The game keeps trying; until it "
                  "succeeds, what you do now may be lost.")


def notice_page(shown):
    page = overlay("noticePage", [
        panel("noticeDialog", (0, 0), (1240, 600), color="#16223AF0"),
        icon("noticeIcon", (0, 215), 80, "menuIconInfo", GOLD_TEXT),
        text("noticeText", (0, 30), (1120, 260), LONGEST_NOTICE if shown else "", 38),
        icon_text_button("noticeCloseBut", (0, -210), (320, 100), BLUE, bind("closeNotice"),
                         "uiPlay", "知道了"),
    ])
    if shown:
        page.pop("active")
    return page


def canvas(show_page):
    pages = [level_page(), upgrades_page(), wardrobe_page(), options_page(), settings_page(),
             statistics_page(), key_page()]
    if show_page is not None:
        for p in pages:
            if p["name"] == "menuPages%s" % show_page:
                p.pop("active")
    if show_page == "notice":
        pages[0].pop("active")
    cover = ui("loadImage", rect(**STRETCH), [image(None, "#0E141EFF", touch=True)],
               active=show_page is None)
    fit_pages_to_canvas([menu_bar_obj := menu_bar()] + pages)
    return obj("mainCanvasScaler", comps=[
        {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
        children=[menu_bar_obj] + pages +
        fit_pages_to_canvas([quit_page(), notice_page(show_page == "notice")]) + [cover])


def fit_pages_to_canvas(objects):
    """Interface scale: the menu's layout needs the reference's room (the bar its width); on a
    smaller canvas (a large scale) each page is drawn shrunk to fit instead of leaving the
    screen."""
    for o in objects:
        o["components"][0]["fitSize"] = [1920, 0] if o["name"] == "menuBar" else [1920, 1080]
    return objects


# --------------------------------------------------------------------------------------------
# The driver and the scene.

def menu_manager():
    bar = [Ref("menuBarButtons%d" % n) if any(p[0] == n for p in PAGES) else None
           for n in range(PAGE_SLOTS)]
    pages = [Ref("menuPages%d" % n) if n in (0, 1, 2, 3, 4, 6, 7) else None
             for n in range(PAGE_SLOTS)]
    c = {"type": "menuManager"}
    for f in ["coinCountText", "audioSource", "audioMusicSource", "loadImage",
              "mainCanvasScaler", "backgroundImage"]:
        c[f] = Ref(f)
    c["menuBarButtons"] = bar
    c["menuPages"] = pages
    for f in ["levelNameText", "bestScoreLevelText", "buyLevelButText", "levelNamePanel",
              "levelBestScorePanel", "arcadeModeBut", "freeModeBut", "buyLevelBut",
              "nextLevelBut", "prevLevelBut", "levelPanelPreviewImage", "playButton"]:
        c[f] = Ref(f)
    c["levelIndexCircle"] = [Ref("levelIndexCircle%d" % i) for i in range(LEVEL_COUNT)]
    for f in ["jumpPowerMinusBut", "jumpPowerPlusBut", "jumpPlusBuyBut", "flipSpeedMinusBut",
              "flipSpeedPlusBut", "flipSpeedPlusBuyBut"]:
        c[f] = Ref(f)
    c["jumpPowerCells"] = [Ref("jumpPowerCells%d" % k) for k in range(6)]
    c["flipSpeedCells"] = [Ref("flipSpeedCells%d" % k) for k in range(6)]
    c["jumpPowerCellColor"] = JUMP_CELL_COLORS
    c["flipSpeedCellColor"] = FLIP_CELL_COLORS
    c["jumpPowerPriceText"] = Ref("jumpPowerPriceText")
    c["flipSpeedPriceText"] = Ref("flipSpeedPriceText")
    c["statsValues"] = [Ref("statsValues%d" % i) for i in range(7)]
    for f in ["settingMusicText", "settingAudioEffectsText", "settingsGraphicsQText",
              "recordGameplayButText", "languageText"]:
        c[f] = Ref(f)
    c["trickBut"] = [Ref("trickBut%d" % t) for t in range(6)]
    c["trickButColors"] = TRICK_COLORS
    for f in ["shopHeroMeshRenderer", "skinColorBorder", "hairColorBorder", "clothBorder"]:
        c[f] = Ref(f)
    c["skinColorCells"] = [Ref("skinColorCells%d" % k) for k in range(8)]
    c["hairColorCells"] = [Ref("hairColorCells%d" % k) for k in range(8)]
    c["clothPageStatusText"] = Ref("clothPageStatusText")
    c["clothBut"] = [Ref("clothBut%d" % s) for s in range(6)]
    for f in ["clothPageBackBut", "clothPageNextBut", "sunImage", "moonImage", "quitConfirmPage",
              "noticePage", "noticeText"]:
        c[f] = Ref(f)
    return obj("menuManager", comps=[c])


def audio(name, music):
    src = {"type": "AudioSource", "volume": 1}
    if music:
        src.update({"clip": "music", "loop": True, "playOnAwake": True, "volume": 0.55})
    return obj(name, comps=[src, {"type": "audioEffects"}])


CLOUDS = [(-75, 14, 46), (-15, 22, 60), (45, 8, 40), (105, 18, 52)]


def backdrop():
    clouds = [obj("cloud%d" % k, pos=(x, y, 140), comps=[{
        "type": "SpriteRenderer", "sprite": "sceneCloud", "color": "#FFFFFFF0",
        "size": [w, r(w / 2)], "sortingOrder": -15}]) for k, (x, y, w) in enumerate(CLOUDS)]
    names = [c["name"] for c in clouds]
    return [
        # The driver scales the background up on very wide screens; the sky is its child.
        obj("backgroundImage", pos=(0, -10, 160), children=[
            obj("skyRenderer", comps=[{"type": "SpriteRenderer", "sprite": "menuSkyDay",
                                       "color": "#FFFFFF", "size": [640, 320],
                                       "sortingOrder": -20}])]),
        obj("starsObjects", active=False, children=[
            obj("starField", pos=(0, 10, 155), comps=[{
                "type": "SpriteRenderer", "sprite": "sceneStars", "color": "#FFFFFFE0",
                "size": [640, 240], "sortingOrder": -19}]),
            obj("moon", pos=(-105, 17, 150), comps=[{
                "type": "SpriteRenderer", "sprite": "sceneMoon", "color": "#FFF6D8",
                "size": [12, 12], "sortingOrder": -18}])]),
        obj("cloudSystem", children=clouds, comps=[{
            "type": "cloudSystem", "defaultCloudSpeed": 2, "minCloudPosition": -160,
            "maxCloudPosition": 160, "clouds": [Ref(n) for n in names]}]),
        obj("weatherManager", comps=[{
            "type": "weatherManager", "dirLight": Ref("dirLight"),
            "skyRenderer": Ref("skyRenderer"), "starsObjects": Ref("starsObjects"),
            "cloudRenderers": [Ref(n) for n in names],
            "skySprites": ["menuSkyDay", "menuSkyNight"], "fogColors": ["#CFE6F7", "#101A36"],
            "lightColors": ["#FFF4E0", "#8090D8"], "cloudColors": ["#FFFFFFF0", "#FFFFFF00"]}]),
    ]


def services():
    out = []
    for name in ["AdHelper", "adsManager", "socialManager"]:
        if service(name):
            out.append(obj(name, comps=[{"type": name}]))
    if service("ButtonOpenAD"):
        out.append(obj("buttonOpenAD", comps=[{"type": "ButtonOpenAD", "buttons": [
            {"ztNames": "OpenPlayScene", "mask": False, "showBanner": False,
             "button": [Ref("playButton")]}]}]))
    return out


def menu_scene(show_page=None):
    objects = [
        obj("globalManager", comps=[{"type": "globalManager",
                                     "$include": "content/globalManager.json"}]),
        obj("Main Camera", tag="MainCamera", pos=(0, 1.6, -8), euler=(8, 0, 0),
            comps=[{"type": "Camera", "fieldOfView": 50, "clearColor": "#8CC4F0"}]),
        obj("dirLight", euler=(50, 330, 0),
            comps=[{"type": "Light", "color": "#FFF4E0", "intensity": 1}]),
        obj("sceneRendering", comps=[{"type": "SceneRendering", "settings": {
            "fog": True, "fogColor": "#CFE6F7", "fogStart": 40, "fogEnd": 200,
            "ambientColor": "#6A7280"}}]),
    ] + backdrop() + [
        wardrobe_hero(show_page == 2),
        audio("audioSource", False),
        audio("audioMusicSource", True),
    ] + services() + [
        canvas(show_page),
        # Last: the driver checks its objects' own fields as it loads, so they load before it.
        menu_manager(),
    ]
    doc = {"$comment": "The menu: the menu bar and the pages of menuManager over the sky; the "
                       "wardrobe's hero in the scene.", "objects": localize_labels(objects)}
    return resolve(doc)


def main(argv):
    show_page = None
    if len(argv) > 1 and argv[0] == "--show-page":
        show_page = argv[1] if argv[1] == "notice" else int(argv[1])
        argv = argv[2:]
    assets = argv[0] if argv else "assets"
    write_generated(assets, "scenes/menu.json", menu_scene(show_page), GENERATED)
    print("wrote the menu scene" + ("" if show_page is None else " with page %s shown" % show_page))
    missing = [t for t in SERVICE_TYPES if not service(t)]
    if missing:
        print("left out until the game registers them: %s" % ", ".join(missing))


if __name__ == "__main__":
    main(sys.argv[1:])
