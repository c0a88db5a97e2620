#!/usr/bin/env python3
"""Writes the sign-in screen (assets/scenes/Auth.json), the main screen (assets/scenes/Main.json),
the guest panel template (assets/prefabs/MainGuestPanel.json) and their string tables
(assets/locales/auth.<lang>.json, main.<lang>.json).

The screens are long and regular (pages of the same shape, rows of the same kind), so they were
first written from this script. Since then the sign-in wiring (validators, message labels, the
Accounts object) and the menu's sign-out were added to the scene files themselves, so the files
are the source now: the script refuses to overwrite a file that differs from what it would write
(run it with --force only to start a screen again from scratch, then re-apply those additions).
The string tables and the guest template are still written from here.
References between objects are written as ids ("@@loginContainer#InputField") and turned into
paths once the tree is built, so moving an object never breaks a reference.
"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
STYLE = json.loads((ROOT / "assets/ui/style.json").read_text())
TYPE = STYLE["typeSizes"]

UL, UC, UR, ML, MC, MR, LL, LC, LR = range(9)
SLICED = 1
STANDARD, INTEGER, EMAIL, PASSWORD = 0, 2, 6, 7
W, H = 1440, 2560
TOP_BAR = 260

HEADER = {"EN": ("EN", "English", False), "FR": ("FR", "Français", False), "AR": ("AR", "العربية", True)}

# ---- texts --------------------------------------------------------------------------------

TEXTS = {"Auth": {}, "Main": {}}


def T(table, key, en, fr, ar):
    # The shaping routine puts a paragraph's closing punctuation at its start (the right end):
    # Arabic texts end without it.
    ar = ar.rstrip(".!؟?")
    TEXTS[table][key] = (en, fr, ar)
    return {"table": table, "key": key}


# ---- objects ------------------------------------------------------------------------------


def num(v):
    return int(v) if float(v).is_integer() else v


def rect(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": [num(v) for v in amin],
            "anchorMax": [num(v) for v in (amax or amin)], "pivot": [num(v) for v in pivot],
            "anchoredPosition": [num(v) for v in pos], "sizeDelta": [num(v) for v in size]}


def fill(left=0, right=0, top=0, bottom=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), ((left - right) / 2, (bottom - top) / 2),
                (-(left + right), -(top + bottom)))


def at_top(y, h, w=None, x=0, margin=0):
    """A block whose top edge is y below the parent's top: full width less margins, or w wide."""
    if w is None:
        return rect((0, 1), (1, 1), (0.5, 1), (0, -y), (-2 * margin, h))
    return rect((0.5, 1), (0.5, 1), (0.5, 1), (x, -y), (w, h))


def at_bottom(y, h, w=None, x=0, margin=0):
    if w is None:
        return rect((0, 0), (1, 0), (0.5, 0), (0, y), (-2 * margin, h))
    return rect((0.5, 0), (0.5, 0), (0.5, 0), (x, y), (w, h))


def node(name, comps=(), children=(), active=None, tag=None, id=None):
    o = {"name": name, "components": list(comps)}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if children:
        o["children"] = list(children)
    if id:
        o["_id"] = id
    return o


def ref(id, type=None):
    return "@@" + id + ("#" + type if type else "")


def bind(target, op, arg=None):
    b = {"target": target, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def image(color, sprite=None, sliced=False, raycast=False, preserve=False):
    c = {"type": "Image", "color": color, "raycastTarget": raycast}
    if sprite:
        c["sprite"] = "sprites/" + sprite + ".png"
    if sliced:
        c["imageType"] = SLICED
    if preserve:
        c["preserveAspect"] = True
    return c


def label(loc=None, text=None, size=TYPE["body"], color="style:text", align=MC, bold=False,
          wrap=True, fit=False, raycast=False):
    c = {"type": "Label", "fontSize": size, "color": color, "alignment": align, "wrapping": wrap,
         "raycastTarget": raycast}
    if bold:
        c["font"] = "DejaVuSans-Bold"
    if text is not None:
        c["text"] = text
    if fit:
        c.update({"resizeTextForBestFit": True, "resizeTextMinSize": max(20, int(size * 0.6)),
                  "resizeTextMaxSize": size})
    comps = [c]
    if loc:
        comps.append({"type": "CustomLocalizedStringEvent", "localizedString": loc})
    return comps


def text_node(name, r, loc=None, **kw):
    return node(name, [r] + label(loc, **kw))


def icon(name, r, sprite, color="#FFFFFF", raycast=False):
    return node(name, [r, image(color, sprite, preserve=True, raycast=raycast)])


BUTTON_STYLES = {
    # background colour, text colour, sprite
    "primary": ("style:primary", "style:textOnPrimary", "button"),
    "secondary": ("style:secondary", "style:textOnPrimary", "button"),
    "outline": ("#FFFFFF", "style:primaryDark", "button"),
    "light": ("#FFFFFF33", "style:textOnPrimary", "panel"),
    "soft": ("#E7F6EC", "style:primaryDark", "button"),
}


def button(name, r, loc, on_click, kind="primary", id=None, active=None, icon_sprite=None,
           size=TYPE["button"]):
    bg, fg, sprite = BUTTON_STYLES[kind]
    kids = []
    if icon_sprite:
        kids.append(icon("Icon", rect((0, 0.5), (0, 0.5), (0, 0.5), (56, 0), (80, 80)), icon_sprite,
                         fg if not icon_sprite.startswith("auth_google") else "#FFFFFF"))
        kids.append(text_node("Text", fill(left=150, right=60), loc, size=size, color=fg, bold=True,
                              wrap=False, fit=True))
    else:
        kids.append(text_node("Text", fill(left=40, right=40), loc, size=size, color=fg, bold=True,
                              wrap=False, fit=True))
    return node(name, [r, image(bg, sprite, sliced=True, raycast=True),
                       {"type": "Button", "colors": {"pressedColor": "style:pressed"},
                        "onClick": on_click}], kids, id=id, active=active)


def text_button(name, r, loc, on_click, color="style:primaryDark", size=TYPE["body"], align=MC,
                bold=True, id=None):
    return node(name, [r] + label(loc, size=size, color=color, align=align, bold=bold, wrap=False,
                                  fit=True, raycast=True) +
                [{"type": "Button", "colors": {"pressedColor": "style:pressed"}, "onClick": on_click}],
                id=id)


def icon_button(name, r, sprite, on_click, color="#FFFFFF", id=None, flip=False, bg=None):
    # Without a background the icon itself takes the presses.
    comps = [r] + ([image(bg, "panel", sliced=True, raycast=True)] if bg else []) + [
        {"type": "Button", "colors": {"pressedColor": "style:pressed"}, "onClick": on_click}]
    if flip:
        comps.append({"type": "RightToLeftMirror", "includeChildren": True, "flipGraphic": True})
    return node(name, comps, [icon("Icon", fill(16, 16, 16, 16), sprite, color, raycast=not bg)], id=id)


def input_field(name, r, placeholder, sprite, content=STANDARD, id=None, limit=0):
    field = {"type": "InputField", "textComponent": "@./Text", "placeholder": "@./Placeholder#Label",
             "contentType": content, "caretColor": "style:text",
             "colors": {"selectedColor": "#FFFFFF", "pressedColor": "#F0F0F0"}}
    if limit:
        field["characterLimit"] = limit
    kids = []
    left = 56
    if sprite:
        kids.append(icon("Icon", rect((0, 0.5), (0, 0.5), (0, 0.5), (44, 0), (72, 72)), sprite,
                         "style:textMuted"))
        left = 148
    kids.append(text_node("Placeholder", fill(left=left, right=48), placeholder, size=TYPE["body"],
                          color="style:textMuted", align=ML, wrap=False))
    kids.append(node("Text", [fill(left=left, right=48)] +
                     label(text="", size=TYPE["body"], color="style:text", align=ML, wrap=False)))
    return node(name, [r, image("#FFFFFF", "input_field", sliced=True, raycast=True), field], kids,
                id=id)


def mirror():
    return {"type": "RightToLeftMirror"}


def language_button(name, r, light=True):
    """The language choice: each press moves to the next language and redraws the screen."""
    fg = "style:textOnPrimary" if light else "style:primaryDark"
    names = []
    for code, key in (("EN", "english"), ("FR", "french"), ("AR", "arabic")):
        names.append(node(code, [fill(left=110, right=36)] +
                          label({"table": "Languages", "key": key}, size=TYPE["caption"] + 6, color=fg,
                                bold=True, wrap=False, fit=True)))
    return node(name, [r, image("#FFFFFF33" if light else "#FFFFFF", "panel", sliced=True, raycast=True),
                       {"type": "Button", "colors": {"pressedColor": "style:pressed"},
                        "onClick": [bind("@.#ChangeLanguageOnClick", "OnClickLanguageText")]},
                       {"type": "ChangeLanguageOnClick", "Languages": ["EN", "FR", "AR"],
                        "languageTexts": ["@./EN", "@./FR", "@./AR"]}],
                [icon("Globe", rect((0, 0.5), (0, 0.5), (0, 0.5), (30, 0), (68, 68)), "main_globe",
                      fg)] + names)


def empty_state(name, r, loc_title, loc_body, sprite="main_empty", id=None, active=None):
    return node(name, [r], [
        icon("Picture", at_top(0, 440, 440), sprite, "#FFFFFF"),
        text_node("Title", at_top(470, 90, margin=80), loc_title, size=TYPE["subtitle"], bold=True,
                  wrap=False, fit=True),
        text_node("Body", at_top(570, 170, margin=140), loc_body, size=TYPE["caption"] + 6,
                  color="style:textMuted"),
    ], id=id, active=active)


# ---- reference resolution -----------------------------------------------------------------


def resolve(roots):
    paths = {}

    def walk(o, prefix):
        p = prefix + o["name"]
        if "_id" in o:
            paths[o.pop("_id")] = p
        for c in o.get("children", []):
            walk(c, p + "/")

    for r in roots:
        walk(r, "")

    def fix(v):
        if isinstance(v, str) and v.startswith("@@"):
            id, _, type = v[2:].partition("#")
            if id not in paths:
                raise SystemExit("unknown id " + id)
            return "@" + paths[id] + ("#" + type if type else "")
        if isinstance(v, list):
            return [fix(x) for x in v]
        if isinstance(v, dict):
            return {k: fix(x) for k, x in v.items()}
        return v

    return fix(roots)


# ---- the sign-in screen -------------------------------------------------------------------

UI = ref("uiManager", "UiManager")
HELP = ref("helpers", "myuimanager")
SCENES = ref("sceneManager", "mySceneManager")


def intro_page(i, sprite, loc_title, loc_body, extra=()):
    return node("Page%d" % (i + 1), [fill()], [
        icon("Picture", at_top(420, 1000, 1000), sprite),
        text_node("Title", at_top(1480, 130, margin=120), loc_title, size=TYPE["display"] - 16,
                  bold=True, wrap=False, fit=True),
        text_node("Body", at_top(1630, 240, margin=170), loc_body, size=TYPE["body"] + 4,
                  color="style:textMuted"),
    ] + list(extra), active=(i == 0), id="page%d" % i)


def top_bar(title_loc, back_click, id=None, light=False):
    """A page's top bar: back arrow at the start, the title in the middle."""
    color = "style:textOnPrimary" if light else "style:text"
    return node("TopBar", [at_top(0, TOP_BAR), image("style:primary" if light else "#FFFFFF")], [
        icon_button("Back", rect((0, 0.5), (0, 0.5), (0, 0.5), (40, -20), (130, 130)), "back_arrow",
                    back_click, color=color, flip=True, id=id),
        text_node("Title", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, -20), (-400, 110)), title_loc,
                  size=TYPE["subtitle"] + 4, color=color, bold=True, wrap=False, fit=True),
        node("Line", [at_bottom(0, 3), image("style:border")]),
    ])


def auth_scene():
    intro_titles = [
        T("Auth", "intro1Title", "Compete in rooms", "Affrontez-vous dans les salles", "تنافس في الغرف"),
        T("Auth", "intro2Title", "Play quick games", "Jouez à des jeux rapides", "العب ألعابا سريعة"),
        T("Auth", "intro3Title", "Win real prizes", "Gagnez de vrais prix", "اربح جوائز حقيقية"),
    ]
    intro_bodies = [
        T("Auth", "intro1Body", "Join a room, set your best score and climb its leaderboard before the clock runs out.",
          "Entrez dans une salle, faites votre meilleur score et grimpez au classement avant la fin du temps.",
          "ادخل غرفة وسجل أفضل نتيجة واصعد في الترتيب قبل انتهاء الوقت."),
        T("Auth", "intro2Body", "A quiz, a climber and a lucky tap machine: a few minutes is all it takes.",
          "Un quiz, un jeu de grimpe et une machine à tirage : quelques minutes suffisent.",
          "مسابقة ولعبة تسلق وآلة سحب: بضع دقائق تكفي."),
        T("Auth", "intro3Body", "The best players of each room win the partner's product. Coins and tickets keep you playing.",
          "Les meilleurs joueurs de chaque salle gagnent le produit du partenaire. Pièces et tickets pour continuer à jouer.",
          "أفضل اللاعبين في كل غرفة يربحون منتج الشريك. العملات والتذاكر تبقيك في اللعب."),
    ]
    sprites = ["auth_intro_rooms", "auth_intro_games", "auth_intro_prizes"]
    get_started = button("GetStarted", at_bottom(300, 170, 1100),
                         T("Auth", "getStarted", "Get started", "Commencer", "ابدأ الآن"),
                         [bind(UI, "GetStarted")])
    again = text_button("SeeAgain", at_bottom(170, 100, 700),
                        T("Auth", "seeAgain", "See the introduction again", "Revoir l'introduction",
                          "شاهد المقدمة مرة أخرى"),
                        [bind(UI, "Repeat")], color="style:textMuted", size=TYPE["caption"] + 4, bold=False)
    pages = [intro_page(i, sprites[i], intro_titles[i], intro_bodies[i],
                        [get_started, again] if i == 2 else []) for i in range(3)]
    dots = []
    markers = []
    for i in range(3):
        x = (i - 1) * 64
        dots.append(node("Dot%d" % (i + 1), [at_bottom(560, 24, 24, x), image("style:border", "main_dot")]))
        markers.append(node("Marker%d" % (i + 1), [at_bottom(556, 32, 56, x),
                                                    image("style:primary", "panel", sliced=True)],
                            active=(i == 0), id="marker%d" % i))
    onboarding = node("OnBoarding", [fill(), {
        "type": "SwipeControllerOnBoarding", "myUiManager": UI,
        "pageObjects": [ref("page%d" % i) for i in range(3)],
        "dots": [ref("marker%d" % i) for i in range(3)], "threshHold": 120, "animationTime": 0.35}], [
        node("Pages", [fill()], pages),
        node("Dots", [fill()], dots + markers),
        text_button("Skip", rect((0, 1), (0, 1), (0, 1), (60, -90), (300, 110)),
                    T("Auth", "skip", "Skip", "Passer", "تخطي"), [bind(UI, "GetStarted")],
                    color="style:textMuted", size=TYPE["body"], align=ML, id="skip"),
        language_button("Language", rect((1, 1), (1, 1), (1, 1), (-60, -90), (400, 110)), light=False),
        button("Next", at_bottom(260, 170, 1100), T("Auth", "next", "Next", "Suivant", "التالي"),
               [bind(UI, "NextBoard")], id="next"),
    ], id="onBoarding")

    # Sign-in form.
    hero = node("Hero", [at_top(0, 880)], [
        node("Shape", [fill(top=-120), image("style:primary", "panel", sliced=True)]),
        node("Halo", [at_top(150, 380, 380), image("#FFFFFF33", "main_dot")]),
        icon("Logo", at_top(180, 320, 320), "coin"),
        text_node("Brand", at_top(520, 150, 900), text="Kivo", size=TYPE["display"] + 16,
                  color="style:textOnPrimary", bold=True, wrap=False),
        text_node("Tagline", at_top(670, 80, margin=120),
                  T("Auth", "tagline", "Play. Compete. Win.", "Jouez. Rivalisez. Gagnez.", "العب. نافس. اربح."),
                  size=TYPE["body"], color="style:textOnPrimary", wrap=False, fit=True),
        language_button("Language", rect((1, 1), (1, 1), (1, 1), (-60, -90), (400, 110))),
    ])
    y = 950
    form = [
        text_node("Title", at_top(y, 110, margin=120),
                  T("Auth", "welcome", "Welcome back", "Bon retour", "مرحبا بعودتك"),
                  size=TYPE["title"], bold=True, align=ML, wrap=False, fit=True),
        text_node("Subtitle", at_top(y + 110, 80, margin=120),
                  T("Auth", "signInSubtitle", "Sign in to keep playing", "Connectez-vous pour continuer à jouer",
                    "سجل الدخول لمواصلة اللعب"),
                  size=TYPE["body"], color="style:textMuted", align=ML, wrap=False, fit=True),
        input_field("Email", at_top(y + 230, 160, margin=120),
                    T("Auth", "email", "E-mail address", "Adresse e-mail", "البريد الإلكتروني"), "auth_mail",
                    EMAIL, id="loginEmail"),
        input_field("Password", at_top(y + 420, 160, margin=120),
                    T("Auth", "password", "Password", "Mot de passe", "كلمة المرور"), "auth_lock", PASSWORD,
                    id="loginPassword"),
        icon("ErrorIcon", rect((0, 1), (0, 1), (0, 1), (120, -(y + 605)), (60, 60)), "auth_error",
             "style:danger") | {"active": False, "_id": "errorIcon"},
        node("ErrorText", [rect((0, 1), (1, 1), (0, 1), (200, -(y + 600)), (-320, 70))] +
             label(T("Auth", "loginError", "Wrong e-mail or password", "E-mail ou mot de passe incorrect",
                     "البريد الإلكتروني أو كلمة المرور غير صحيحة"),
                   size=TYPE["caption"] + 4, color="style:danger", align=ML, wrap=False, fit=True),
             active=False, id="loginErrorText"),
        text_button("Forgot", rect((1, 1), (1, 1), (1, 1), (-120, -(y + 600)), (560, 80)),
                    T("Auth", "forgot", "Forgot password?", "Mot de passe oublié ?", "نسيت كلمة المرور؟"),
                    [bind(HELP, "Show", ref("forgotEmailPage"))], size=TYPE["caption"] + 6, align=MR),
        button("SignIn", at_top(y + 720, 170, margin=120),
               T("Auth", "signIn", "Sign in", "Se connecter", "تسجيل الدخول"), [], id="signInButton"),
        node("Or", [at_top(y + 930, 60, margin=120)], [
            node("LineStart", [rect((0, 0.5), (0.5, 0.5), (0, 0.5), (0, 0), (-90, 3)), image("style:border")]),
            text_node("Text", rect((0.5, 0.5), (0.5, 0.5), (0.5, 0.5), (0, 0), (160, 60)),
                      T("Auth", "or", "or", "ou", "أو"), size=TYPE["caption"], color="style:textMuted"),
            node("LineEnd", [rect((0.5, 0.5), (1, 0.5), (1, 0.5), (0, 0), (-90, 3)), image("style:border")]),
        ]),
        button("Google", at_top(y + 1030, 160, margin=120),
               T("Auth", "google", "Continue with Google", "Continuer avec Google", "المتابعة مع Google"), [],
               kind="outline", icon_sprite="auth_google"),
        button("Guest", at_top(y + 1220, 160, margin=120),
               T("Auth", "guest", "Play as a guest", "Jouer en invité", "العب كضيف"),
               [bind(HELP, "Show", ref("guestPanel"))], kind="outline", icon_sprite="auth_person"),
        node("SignUpRow", [at_bottom(110, 100, margin=120)], [
            text_button("SignUp", fill(),
                        T("Auth", "noAccount", "New to Kivo? Create an account",
                          "Nouveau sur Kivo ? Créez un compte", "جديد في Kivo؟ أنشئ حسابا"),
                        [bind(UI, "ShowSignUp")], size=TYPE["body"]),
        ]),
    ]
    login = node("Login", [fill(), image("style:background")], [hero] + form, active=False, id="login")

    # Sign-up steps.
    def step_header(n):
        bars = []
        for i in range(3):
            bars.append(node("Bar%d" % (i + 1),
                             [rect((i / 3, 0), ((i + 1) / 3, 1), (0.5, 0.5), (0, 0), (-24, 0)),
                              image("style:primary" if i < n else "style:border", "panel", sliced=True)]))
        return [
            node("Progress", [at_top(40, 20, margin=120)], bars),
            text_node("Step", at_top(90, 70, margin=120),
                      T("Auth", "step%d" % n, "Step %d of 3" % n, "Étape %d sur 3" % n,
                        "الخطوة %s من 3" % n),
                      size=TYPE["caption"] + 4, color="style:textMuted", align=ML, wrap=False),
        ]

    step1 = node("Step1", [fill(top=TOP_BAR)], step_header(1) + [
        text_node("Title", at_top(200, 110, margin=120),
                  T("Auth", "signUpEmailTitle", "What is your e-mail?", "Quelle est votre adresse e-mail ?",
                    "ما هو بريدك الإلكتروني؟"), size=TYPE["title"] - 8, bold=True, align=ML, wrap=False, fit=True),
        text_node("Body", at_top(320, 150, margin=120),
                  T("Auth", "signUpEmailBody", "We will send you a code to check it is yours.",
                    "Nous vous enverrons un code pour vérifier qu'elle est bien à vous.",
                    "سنرسل لك رمزا للتحقق من أنه لك."),
                  size=TYPE["body"], color="style:textMuted", align=ML),
        input_field("Email", at_top(520, 160, margin=120),
                    T("Auth", "email", "E-mail address", "Adresse e-mail", "البريد الإلكتروني"), "auth_mail",
                    EMAIL),
        button("Continue", at_bottom(160, 170, margin=120),
               T("Auth", "continue", "Continue", "Continuer", "متابعة"),
               [bind(HELP, "Hide", ref("step1")), bind(HELP, "Show", ref("step2"))]),
    ], id="step1")
    step2 = node("Step2", [fill(top=TOP_BAR)], step_header(2) + [
        text_node("Title", at_top(200, 110, margin=120),
                  T("Auth", "signUpPasswordTitle", "Choose a password", "Choisissez un mot de passe",
                    "اختر كلمة مرور"), size=TYPE["title"] - 8, bold=True, align=ML, wrap=False, fit=True),
        text_node("Body", at_top(320, 150, margin=120),
                  T("Auth", "signUpPasswordBody", "At least 8 characters, with a letter and a digit.",
                    "Au moins 8 caractères, avec une lettre et un chiffre.",
                    "8 أحرف على الأقل، مع حرف ورقم."),
                  size=TYPE["body"], color="style:textMuted", align=ML),
        input_field("Password", at_top(520, 160, margin=120),
                    T("Auth", "password", "Password", "Mot de passe", "كلمة المرور"), "auth_lock", PASSWORD),
        input_field("Confirm", at_top(710, 160, margin=120),
                    T("Auth", "confirmPassword", "Confirm the password", "Confirmez le mot de passe",
                      "أكد كلمة المرور"), "auth_lock", PASSWORD),
        text_button("Previous", at_bottom(350, 100, 600),
                    T("Auth", "previousStep", "Previous step", "Étape précédente", "الخطوة السابقة"),
                    [bind(HELP, "Hide", ref("step2")), bind(HELP, "Show", ref("step1"))],
                    color="style:textMuted", bold=False, id="returnStep2"),
        button("Continue", at_bottom(160, 170, margin=120),
               T("Auth", "continue", "Continue", "Continuer", "متابعة"), [bind(UI, "Signup")]),
    ], active=False, id="step2")
    step3 = node("Step3", [fill(top=TOP_BAR)], step_header(3) + [
        text_node("Title", at_top(200, 110, margin=120),
                  T("Auth", "signUpProfileTitle", "Tell us about you", "Parlez-nous de vous", "أخبرنا عنك"),
                  size=TYPE["title"] - 8, bold=True, align=ML, wrap=False, fit=True),
        input_field("NickName", at_top(360, 160, margin=120),
                    T("Auth", "nickname", "Nickname", "Pseudo", "الاسم المستعار"), "auth_person"),
        input_field("FullName", at_top(550, 160, margin=120),
                    T("Auth", "fullName", "Full name", "Nom complet", "الاسم الكامل"), "auth_person"),
        input_field("ReferCode", at_top(740, 160, margin=120),
                    T("Auth", "referCode", "Referral code (optional)", "Code de parrainage (facultatif)",
                      "رمز الإحالة (اختياري)"), "main_gift"),
        text_button("Terms", at_top(940, 90, margin=120),
                    T("Auth", "terms", "By signing up you accept the terms and conditions",
                      "En vous inscrivant, vous acceptez les conditions générales",
                      "بالتسجيل فإنك توافق على الشروط والأحكام"),
                    [bind(UI, "goToTermsAndConditions")], size=TYPE["caption"] + 2, bold=False),
        text_button("Previous", at_bottom(350, 100, 600),
                    T("Auth", "previousStep", "Previous step", "Étape précédente", "الخطوة السابقة"),
                    [bind(HELP, "Hide", ref("step3")), bind(HELP, "Show", ref("step2"))],
                    color="style:textMuted", bold=False),
        button("Create", at_bottom(160, 170, margin=120),
               T("Auth", "createAccount", "Create my account", "Créer mon compte", "أنشئ حسابي"), []),
    ], active=False, id="step3")
    signup = node("SignUp", [fill(), image("style:background", raycast=True)], [
        top_bar(T("Auth", "signUpTitle", "Create an account", "Créer un compte", "إنشاء حساب"),
                [bind(HELP, "Hide", ref("signup")), bind(HELP, "Show", ref("step1")),
                 bind(HELP, "Hide", ref("step2")), bind(HELP, "Hide", ref("step3"))]),
        step1, step2, step3,
    ], active=False, id="signup")

    verify = node("VerifyEmail", [fill(), image("style:background", raycast=True)], [
        top_bar(T("Auth", "verifyTitle", "Verify your e-mail", "Vérifiez votre e-mail", "تحقق من بريدك"),
                [bind(HELP, "Hide", ref("verify"))]),
        icon("Picture", at_top(TOP_BAR + 120, 520, 520), "auth_verify_mail"),
        text_node("Body", at_top(TOP_BAR + 720, 80, margin=120),
                  T("Auth", "verifyBody", "Enter the code we sent to", "Saisissez le code envoyé à",
                    "أدخل الرمز الذي أرسلناه إلى"), size=TYPE["body"], color="style:textMuted", wrap=False, fit=True),
        text_node("Mail", at_top(TOP_BAR + 810, 90, margin=120), text="", size=TYPE["body"] + 4,
                  bold=True, wrap=False, fit=True) | {"_id": "verifyMail"},
        input_field("Code", at_top(TOP_BAR + 960, 170, 700),
                    T("Auth", "code", "4-digit code", "Code à 4 chiffres", "رمز من 4 أرقام"), None, INTEGER,
                    limit=4),
        node("InvalidCode", [at_top(TOP_BAR + 1150, 80, margin=120)] +
             label(T("Auth", "invalidCode", "This code is not valid", "Ce code n'est pas valide",
                     "هذا الرمز غير صالح"), size=TYPE["caption"] + 6, color="style:danger", wrap=False, fit=True),
             active=False, id="invalidCode"),
        button("Verify", at_top(TOP_BAR + 1280, 170, margin=120),
               T("Auth", "verify", "Verify", "Vérifier", "تحقق"), []),
        text_button("Resend", at_top(TOP_BAR + 1490, 90, margin=120),
                    T("Auth", "resend", "Send the code again", "Renvoyer le code", "أعد إرسال الرمز"), []),
        text_node("Cooldown", at_top(TOP_BAR + 1590, 70, margin=120), text="", size=TYPE["caption"],
                  color="style:textMuted"),
    ], active=False, id="verify")

    def recovery_page(name, id, title_loc, body_loc, sprite, extra):
        return node(name, [fill(), image("style:background", raycast=True)], [
            top_bar(T("Auth", "forgotTitle", "Password recovery", "Mot de passe oublié", "استعادة كلمة المرور"),
                    [bind(HELP, "Hide", ref(id))]),
            icon("Picture", at_top(TOP_BAR + 120, 460, 460), sprite),
            text_node("Title", at_top(TOP_BAR + 640, 110, margin=120), title_loc, size=TYPE["title"] - 8,
                      bold=True, wrap=False, fit=True),
            text_node("Body", at_top(TOP_BAR + 760, 160, margin=160), body_loc, size=TYPE["body"],
                      color="style:textMuted"),
        ] + extra, active=False, id=id)

    recovery = [
        recovery_page("ForgotPassword", "forgotEmailPage",
                      T("Auth", "forgotEmailTitle", "Forgot your password?", "Mot de passe oublié ?",
                        "نسيت كلمة المرور؟"),
                      T("Auth", "forgotEmailBody", "Enter your e-mail and we will send you a reset code.",
                        "Saisissez votre e-mail et nous vous enverrons un code.",
                        "أدخل بريدك الإلكتروني وسنرسل لك رمزا."), "auth_password", [
                          input_field("Email", at_top(TOP_BAR + 980, 160, margin=120),
                                      T("Auth", "email", "E-mail address", "Adresse e-mail", "البريد الإلكتروني"),
                                      "auth_mail", EMAIL, id="forgotEmail"),
                          button("Send", at_top(TOP_BAR + 1180, 170, margin=120),
                                 T("Auth", "sendCode", "Send the code", "Envoyer le code", "أرسل الرمز"),
                                 [bind(UI, "SaveEmail")]),
                      ]),
        recovery_page("ForgotPasswordCode", "forgotCodePage",
                      T("Auth", "forgotCodeTitle", "Check your e-mail", "Vérifiez votre e-mail", "تحقق من بريدك"),
                      T("Auth", "forgotCodeBody", "Type the 4-digit code we sent you.",
                        "Tapez le code à 4 chiffres reçu.", "اكتب الرمز المكون من 4 أرقام."), "auth_verify_mail", [
                          text_node("Mail", at_top(TOP_BAR + 940, 90, margin=120), text="", size=TYPE["body"],
                                    bold=True, wrap=False, fit=True) | {"_id": "forgotMail"},
                      ]),
        recovery_page("NewPassword", "newPasswordPage",
                      T("Auth", "newPasswordTitle", "Choose a new password", "Choisissez un nouveau mot de passe",
                        "اختر كلمة مرور جديدة"),
                      T("Auth", "signUpPasswordBody", "At least 8 characters, with a letter and a digit.",
                        "Au moins 8 caractères, avec une lettre et un chiffre.",
                        "8 أحرف على الأقل، مع حرف ورقم."), "auth_password", []),
        recovery_page("PasswordChanged", "passwordChangedPage",
                      T("Auth", "passwordChangedTitle", "Password changed", "Mot de passe modifié",
                        "تم تغيير كلمة المرور"),
                      T("Auth", "passwordChangedBody", "You can now sign in with your new password.",
                        "Vous pouvez vous connecter avec votre nouveau mot de passe.",
                        "يمكنك الآن تسجيل الدخول بكلمة المرور الجديدة."), "auth_success", []),
    ]

    guest = node("GuestPanel", [fill(), image("style:overlay", raycast=True)], [
        node("Card", [at_bottom(-60, 1560), image("#FFFFFF", "panel", sliced=True, raycast=True)], [
            icon_button("Close", rect((1, 1), (1, 1), (1, 1), (-40, -40), (130, 130)), "close",
                        [bind(HELP, "Hide", ref("guestPanel"))], color="style:textMuted"),
            icon("Picture", at_top(110, 440, 440), "auth_guest"),
            text_node("Title", at_top(600, 110, margin=100),
                      T("Auth", "guestTitle", "Play as a guest", "Jouer en invité", "العب كضيف"),
                      size=TYPE["title"], bold=True, wrap=False, fit=True),
            text_node("Body", at_top(730, 230, margin=130),
                      T("Auth", "guestBody",
                        "Look around the rooms and games right away. Create an account to take part and win prizes.",
                        "Découvrez les salles et les jeux tout de suite. Créez un compte pour participer et gagner des prix.",
                        "اكتشف الغرف والألعاب فورا. أنشئ حسابا للمشاركة وربح الجوائز."),
                      size=TYPE["body"], color="style:textMuted"),
            button("Enter", at_top(1010, 170, margin=120),
                   T("Auth", "guestEnter", "Continue as a guest", "Continuer en invité", "المتابعة كضيف"),
                   [bind(SCENES, "LoadMainAsGuest")]),
            button("CreateAccount", at_top(1210, 170, margin=120),
                   T("Auth", "createAccount", "Create my account", "Créer mon compte", "أنشئ حسابي"),
                   [bind(HELP, "Hide", ref("guestPanel")), bind(UI, "ShowSignUp")], kind="soft"),
        ]),
    ], active=False, id="guestPanel")

    canvas = node("Canvas", [{"type": "Canvas"}, mirror()], [
        node("Background", [fill(), image("style:background")]),
        onboarding, login, signup, verify] + recovery + [guest,
        node("Helpers", [{"type": "myuimanager"}], id="helpers"),
    ])
    systems = node("Systems", [], [
        node("PersistentRoot", [{"type": "PersistentRoot"}, {"type": "LimitFps"}]),
    ])
    roots = [
        node("UiManager", [{
            "type": "UiManager",
            "onBoardingContainer": ref("onBoarding"), "loginContainer": ref("login"),
            "signupContainer": ref("signup"), "signupContainer1": ref("step1"),
            "signupContainer2": ref("step2"), "signupContainer3": ref("step3"),
            "returnBtnSignupContainer2": ref("returnStep2"), "verifEmailContainer": ref("verify"),
            "verifEmailContainerMailText": ref("verifyMail", "Label"),
            "emailInputField": ref("loginEmail", "InputField"),
            "passwordInputField": ref("loginPassword", "InputField"),
            "textErrorMessage": ref("loginErrorText"), "errorIcon": ref("errorIcon"),
            "invalidCodeVerifText": ref("invalidCode"),
            "forgotEmailInputField": ref("forgotEmail", "InputField"),
            "emailText": ref("forgotMail", "Label"),
            "mySwipeControllerOnBoarding": ref("onBoarding", "SwipeControllerOnBoarding"),
            "onBoardingImages": [ref("page%d" % i) for i in range(3)],
            "buttonsToHide": [ref("skip"), ref("next")],
            "feedbacks": [ref("loginErrorText"), ref("invalidCode")],
        }], id="uiManager"),
        node("SceneManager", [{"type": "mySceneManager"}], id="sceneManager"),
        node("OnBoardingManager", [{"type": "OnBoardingManager", "myUiManager": UI}]),
        node("LanguageManager", [{"type": "LanguageManager"}]),
        systems,
        canvas,
    ]
    return {"roots": resolve(roots)}


# ---- the main screen ----------------------------------------------------------------------

MAIN = ref("mainUiManager", "MainUiManager")
GAMES = ref("gameManager", "GameManager")
MENU = ref("gameManager", "AnimationManager")
MAIN_SCENES = ref("gameManager", "mySceneManager")
MAIN_HELP = ref("mainHelpers", "myuimanager")


def balance_pill(name, x, sprite, tag, id):
    return node(name, [rect((1, 0.5), (1, 0.5), (1, 0.5), (x, -20), (290, 110)),
                       image("#FFFFFF33", "panel", sliced=True)], [
        icon("Icon", rect((0, 0.5), (0, 0.5), (0, 0.5), (16, 0), (84, 84)), sprite),
        node("Value", [fill(left=110, right=26)] +
             label(text="0", size=TYPE["body"], color="style:textOnPrimary", bold=True, align=MC, wrap=False,
                   fit=True), tag=tag, id=id),
    ])


def page(name, id, title_loc, back, body, active=False, extra_comps=()):
    return node(name, [fill(top=TOP_BAR), image("style:background", raycast=True)] + list(extra_comps), [
        node("Bar", [at_top(0, 200), image("#FFFFFF")], [
            icon_button("Back", rect((0, 0.5), (0, 0.5), (0, 0.5), (40, 0), (130, 130)), "back_arrow", back,
                        color="style:text", flip=True),
            text_node("Title", rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (-400, 110)), title_loc,
                      size=TYPE["subtitle"] + 4, bold=True, wrap=False, fit=True),
            node("Line", [at_bottom(0, 3), image("style:border")]),
        ]),
        node("Body", [fill(top=200)], body),
    ], active=active, id=id)


def menu_page(name, id, title_loc, sprite, empty_title, empty_body):
    art = node("Art", [at_top(420, 300, 300), image("style:primary", "main_dot")], [
        icon("Icon", fill(60, 60, 60, 60), sprite),
    ])
    return page(name, id, title_loc, [bind(MAIN, "OpenPage", ref("mainPage"))], [
        art,
        text_node("Title", at_top(770, 100, margin=100), empty_title, size=TYPE["subtitle"] + 4, bold=True,
                  wrap=False, fit=True),
        text_node("Body", at_top(880, 170, margin=160), empty_body, size=TYPE["body"] - 4,
                  color="style:textMuted"),
    ])


def main_scene():
    header = node("Header", [at_top(0, TOP_BAR), image("style:primary", raycast=True)], [
        icon_button("Burger", rect((0, 0.5), (0, 0.5), (0, 0.5), (36, -20), (140, 140)), "menu", [],
                    id="burger"),
        text_node("Brand", rect((0, 0.5), (0, 0.5), (0, 0.5), (190, -20), (300, 110)), text="Kivo",
                  size=TYPE["title"], color="style:textOnPrimary", bold=True, align=ML, wrap=False),
        balance_pill("Tickets", -40, "ticket", "TicketsText", "ticketsText"),
        balance_pill("Coins", -350, "coin", "CoinsText", "coinsText"),
    ])

    # Room tabs: each set's second object sits two levels below its tab label.
    tab_keys = [
        T("Main", "tabNew", "New rooms", "Nouvelles", "غرف جديدة"),
        T("Main", "tabCurrent", "My rooms", "Mes salles", "غرفي"),
        T("Main", "tabClosed", "Closed", "Terminées", "المنتهية"),
    ]
    tabs = []
    for i, loc in enumerate(tab_keys):
        tabs.append(node("Tab%d" % (i + 1), [
            rect((i / 3, 0), ((i + 1) / 3, 1), (0.5, 0.5), (0, 0), (0, 0))] +
            label(loc, size=TYPE["body"], color="style:text", bold=True, wrap=False, fit=True, raycast=True) +
            [{"type": "ChangeColorButton", "colorGreen": "style:primary", "colorBlack": "style:textMuted"},
             {"type": "Button", "transition": 0, "onClick": [bind(ref("rooms", "SwipeControllerMain"),
                                                                   "OnButtonClick", i)]}], [
            node("Underline", [at_bottom(0, 12, 220)], [
                node("Bar", [fill(), image("style:primary", "panel", sliced=True)], id="tabBar%d" % i),
            ]),
        ]))
    lists = [
        empty_state("NewRooms", at_top(200, 780, margin=0),
                    T("Main", "noNewTitle", "No new rooms right now", "Aucune nouvelle salle", "لا توجد غرف جديدة الآن"),
                    T("Main", "noNewBody", "New competitions open often. Come back soon!",
                      "De nouvelles compétitions ouvrent souvent. Revenez bientôt !",
                      "تفتح مسابقات جديدة باستمرار. عد قريبا!"), id="list0"),
        empty_state("CurrentRooms", at_top(200, 780, margin=0),
                    T("Main", "noCurrentTitle", "You are in no room yet", "Vous n'êtes dans aucune salle",
                      "لست في أي غرفة بعد"),
                    T("Main", "noCurrentBody", "Rooms you join show here, with your best score.",
                      "Les salles rejointes s'affichent ici, avec votre meilleur score.",
                      "تظهر هنا الغرف التي انضممت إليها مع أفضل نتيجة لك."), id="list1", active=False),
        empty_state("ClosedRooms", at_top(200, 780, margin=0),
                    T("Main", "noClosedTitle", "No closed rooms yet", "Aucune salle terminée",
                      "لا توجد غرف منتهية بعد"),
                    T("Main", "noClosedBody", "When a room ends, its winners are published here.",
                      "Quand une salle se termine, ses gagnants sont publiés ici.",
                      "عندما تنتهي غرفة، يعلن فائزوها هنا."), id="list2", active=False),
    ]
    rooms = node("Rooms", [at_top(830, 1250, margin=48), image("#FFFFFF", "card", sliced=True), {
        "type": "SwipeControllerMain",
        "newArrivals": [ref("list0"), ref("tabBar0")],
        "currentGames": [ref("list1"), ref("tabBar1")],
        "closedGames": [ref("list2"), ref("tabBar2")],
        "swipeThreshold": 120, "swipeArea": ref("swipeArea", "RectTransform"), "currentSetIndex": 0}], [
        node("Tabs", [at_top(30, 130, margin=30)], tabs + [
            node("Line", [at_bottom(0, 3), image("style:border")])]),
        node("SwipeArea", [fill(top=170)], lists, id="swipeArea"),
    ], id="rooms")

    banner = node("PlayToEarn", [at_top(300, 500, margin=48), image("style:secondary", "panel", sliced=True,
                                                                      raycast=True),
                                 {"type": "Button", "colors": {"pressedColor": "style:pressed"},
                                  "onClick": [bind(MAIN, "OpenPage", ref("playToEarnPage"))]}], [
        icon("Art", rect((1, 0.5), (1, 0.5), (1, 0.5), (-30, 0), (420, 420)), "main_banner"),
        text_node("Title", rect((0, 1), (1, 1), (0, 1), (64, -90), (-560, 110)),
                  T("Main", "playToEarn", "Play to earn", "Jouer pour gagner", "العب واربح"),
                  size=TYPE["title"], color="style:textOnPrimary", bold=True, align=ML, wrap=False, fit=True),
        text_node("Body", rect((0, 1), (1, 1), (0, 1), (64, -210), (-560, 150)),
                  T("Main", "playToEarnBody", "Free games that fill your wallet with coins.",
                    "Des jeux gratuits qui remplissent votre portefeuille de pièces.",
                    "ألعاب مجانية تملأ محفظتك بالعملات."),
                  size=TYPE["body"] - 4, color="style:textOnPrimary", align=UL),
        node("Go", [rect((0, 0), (0, 0), (0, 0), (64, 50), (330, 100)), image("#FFFFFF", "panel", sliced=True)], [
            text_node("Text", fill(left=20, right=20), T("Main", "playNow", "Play now", "Jouer", "العب الآن"),
                      size=TYPE["caption"] + 6, color="style:secondary", bold=True, wrap=False, fit=True),
        ]),
    ])
    greeting = node("Greeting", [at_top(40, 220, margin=48)], [
        icon("Avatar", rect((0, 0.5), (0, 0.5), (0, 0.5), (0, 0), (200, 200)), "main_avatar"),
        text_node("Hello", rect((0, 0.5), (1, 0.5), (0, 0.5), (240, 30), (-240, 100)),
                  T("Main", "hello", "Welcome!", "Bienvenue !", "مرحبا"), size=TYPE["subtitle"] + 4,
                  bold=True, align=ML, wrap=False, fit=True),
        node("NickName", [rect((0, 0.5), (1, 0.5), (0, 0.5), (240, -55), (-240, 80))] +
             label(text="", size=TYPE["body"], color="style:textMuted", align=ML, wrap=False, fit=True),
             id="nickName"),
    ])
    main_page = node("MainPage", [fill(top=TOP_BAR)], [greeting, banner, rooms], id="mainPage")

    def room_page(name, id, title_loc, body_title, body_text, back):
        return page(name, id, title_loc, back, [
            empty_state("Empty", at_top(400, 900, margin=0), body_title, body_text),
        ])

    back_main = [bind(GAMES, "GoMain")]
    pages = [
        main_page,
        page("GameDescriptionPage", "descriptionPage",
             T("Main", "gameTitle", "Game", "Jeu", "اللعبة"), [bind(MAIN, "OpenPage", ref("mainPage"))], [
                 node("Logo", [at_top(100, 360, 360), image("style:primary", "main_dot")], [
                     icon("Icon", fill(70, 70, 70, 70), "main_play")]),
                 node("Description", [at_top(500, 160, margin=120)] +
                      label(text="", size=TYPE["body"], color="style:textMuted")),
                 empty_state("Rooms", at_top(700, 900, margin=0),
                             T("Main", "noGameRoomsTitle", "No rooms for this game", "Aucune salle pour ce jeu",
                               "لا توجد غرف لهذه اللعبة"),
                             T("Main", "noGameRoomsBody", "Rooms of this game will show here.",
                               "Les salles de ce jeu s'afficheront ici.", "ستظهر هنا غرف هذه اللعبة.")),
             ]),
        room_page("GameRoomPage", "roomPage", T("Main", "roomTitle", "Room", "Salle", "الغرفة"),
                  T("Main", "roomEmptyTitle", "Choose a room", "Choisissez une salle", "اختر غرفة"),
                  T("Main", "roomEmptyBody", "The prize, the entry fee and the leaderboard show here.",
                    "Le prix, le coût d'entrée et le classement s'affichent ici.",
                    "تظهر هنا الجائزة ورسوم الدخول والترتيب."), back_main),
        room_page("ContinueGameRoomPage", "continuePage",
                  T("Main", "continueTitle", "Your room", "Votre salle", "غرفتك"),
                  T("Main", "continueEmptyTitle", "Keep playing", "Continuez à jouer", "واصل اللعب"),
                  T("Main", "continueEmptyBody", "Your best score and your rank show here.",
                    "Votre meilleur score et votre rang s'affichent ici.", "تظهر هنا أفضل نتيجة لك وترتيبك."),
                  back_main),
        room_page("ClosedGameRoomPage", "closedPage",
                  T("Main", "closedTitle", "Closed room", "Salle terminée", "غرفة منتهية"),
                  T("Main", "closedEmptyTitle", "This room has ended", "Cette salle est terminée",
                    "انتهت هذه الغرفة"),
                  T("Main", "closedEmptyBody", "Its winners and the final leaderboard show here.",
                    "Ses gagnants et le classement final s'affichent ici.",
                    "يظهر هنا الفائزون والترتيب النهائي."),
                  [bind(GAMES, "GoMain"), bind(MAIN_HELP, "Hide", ref("closedPage"))]),
        page("Play to earn page", "playToEarnPage", T("Main", "playToEarn", "Play to earn", "Jouer pour gagner",
                                                       "العب واربح"),
             [bind(MAIN, "OpenPage", ref("mainPage"))], [
                 empty_state("Empty", at_top(400, 900, margin=0),
                             T("Main", "noEndlessTitle", "No games to play yet", "Aucun jeu pour l'instant",
                               "لا توجد ألعاب بعد"),
                             T("Main", "noEndlessBody", "Practice rooms that earn you coins show here.",
                               "Les salles d'entraînement qui rapportent des pièces s'affichent ici.",
                               "تظهر هنا غرف التدريب التي تربحك العملات.")),
             ]),
        menu_page("ShopPage", "shopPage", T("Main", "shop", "Shop", "Boutique", "المتجر"), "main_shop",
                  T("Main", "shopEmptyTitle", "The shop is getting ready", "La boutique se prépare", "المتجر قيد التحضير"),
                  T("Main", "shopEmptyBody", "Coin packs and conversions between coins and tickets show here.",
                    "Les packs de pièces et les conversions entre pièces et tickets s'affichent ici.",
                    "تظهر هنا حزم العملات والتحويل بين العملات والتذاكر.")),
        menu_page("ReferralPage", "referralPage", T("Main", "referral", "Invite friends", "Parrainage", "ادع أصدقاءك"),
                  "main_referral",
                  T("Main", "referralEmptyTitle", "Invite your friends", "Invitez vos amis", "ادع أصدقاءك"),
                  T("Main", "referralEmptyBody", "Your code and the rewards of each tier show here.",
                    "Votre code et les récompenses de chaque palier s'affichent ici.",
                    "يظهر هنا رمزك ومكافآت كل مستوى.")),
        menu_page("WheelPage", "wheelPage", T("Main", "wheel", "Prize wheel", "Roue des prix", "عجلة الجوائز"),
                  "main_wheel",
                  T("Main", "wheelEmptyTitle", "Spin to win", "Tournez pour gagner", "أدر واربح"),
                  T("Main", "wheelEmptyBody", "The wheel and your spins left show here.",
                    "La roue et vos tours restants s'affichent ici.", "تظهر هنا العجلة ومحاولاتك المتبقية.")),
        menu_page("ScratchPage", "scratchPage", T("Main", "scratch", "Scratch cards", "Cartes à gratter",
                                                   "بطاقات الخدش"),
                  "main_scratch",
                  T("Main", "scratchEmptyTitle", "Scratch and win", "Grattez et gagnez", "اخدش واربح"),
                  T("Main", "scratchEmptyBody", "Your cards and their prizes show here.",
                    "Vos cartes et leurs prix s'affichent ici.", "تظهر هنا بطاقاتك وجوائزها.")),
        menu_page("WinnersPage", "winnersPage", T("Main", "winners", "Winners", "Gagnants", "الفائزون"),
                  "main_medal",
                  T("Main", "winnersEmptyTitle", "No winners yet", "Pas encore de gagnants", "لا يوجد فائزون بعد"),
                  T("Main", "winnersEmptyBody", "The winners of closed rooms show here.",
                    "Les gagnants des salles terminées s'affichent ici.", "يظهر هنا الفائزون في الغرف المنتهية.")),
        menu_page("HistoryPage", "historyPage", T("Main", "history", "History", "Historique", "السجل"),
                  "main_history",
                  T("Main", "historyEmptyTitle", "Nothing here yet", "Rien pour l'instant", "لا شيء هنا بعد"),
                  T("Main", "historyEmptyBody", "The rooms you played and your results show here.",
                    "Les salles jouées et vos résultats s'affichent ici.", "تظهر هنا الغرف التي لعبتها ونتائجك.")),
    ]
    for p in pages[1:]:
        p["active"] = False

    entries = [
        ("Home", "main_home", T("Main", "home", "Home", "Accueil", "الرئيسية"), "mainPage"),
        ("PlayToEarn", "main_play", T("Main", "playToEarn", "Play to earn", "Jouer pour gagner", "العب واربح"),
         "playToEarnPage"),
        ("Shop", "main_shop", T("Main", "shop", "Shop", "Boutique", "المتجر"), "shopPage"),
        ("Referral", "main_referral", T("Main", "referral", "Invite friends", "Parrainage", "ادع أصدقاءك"),
         "referralPage"),
        ("Wheel", "main_wheel", T("Main", "wheel", "Prize wheel", "Roue des prix", "عجلة الجوائز"), "wheelPage"),
        ("Scratch", "main_scratch", T("Main", "scratch", "Scratch cards", "Cartes à gratter", "بطاقات الخدش"),
         "scratchPage"),
        ("Winners", "main_medal", T("Main", "winners", "Winners", "Gagnants", "الفائزون"), "winnersPage"),
        ("History", "main_history", T("Main", "history", "History", "Historique", "السجل"), "historyPage"),
        ("Profile", "main_profile", T("Main", "profile", "My profile", "Mon profil", "ملفي الشخصي"), None),
        ("SignOut", "main_logout", T("Main", "signOut", "Sign out", "Se déconnecter", "تسجيل الخروج"), "auth"),
    ]
    rows = []
    for i, (name, sprite, loc, target) in enumerate(entries):
        if target is None:
            click = [bind(MENU, "CloseBurgerMenu"), bind(MAIN_SCENES, "Scene", "Profile")]
        elif target == "auth":
            click = [bind(MAIN_SCENES, "LoadAuth")]
        else:
            click = [bind(MAIN, "OpenPage", ref(target)), bind(MENU, "CloseBurgerMenu")]
        rows.append(node(name, [at_top(560 + i * 150, 150), image("#FFFFFF", raycast=True),
                                {"type": "Button", "colors": {"pressedColor": "style:highlighted"},
                                 "onClick": click}], [
            node("Badge", [rect((0, 0.5), (0, 0.5), (0, 0.5), (60, 0), (100, 100)),
                           image("style:danger" if target == "auth" else "style:primary", "main_dot")], [
                icon("Icon", fill(20, 20, 20, 20), sprite)]),
            text_node("Text", fill(left=200, right=120), loc, size=TYPE["body"] + 2,
                      color="style:danger" if target == "auth" else "style:text", align=ML, wrap=False, fit=True),
            node("Chevron", [rect((1, 0.5), (1, 0.5), (1, 0.5), (-50, 0), (56, 56)),
                             {"type": "RightToLeftMirror", "flipGraphic": True}], [
                icon("Icon", fill(), "main_chevron", "style:border")]),
        ]))
    drawer = node("Drawer", [rect((0, 0), (0, 1), (0, 0.5), (0, 0), (1100, 0)), image("#FFFFFF", raycast=True)], [
        node("Top", [at_top(0, 520), image("style:primary")], [
            icon("Avatar", rect((0, 1), (0, 1), (0, 1), (60, -140), (220, 220)), "main_avatar"),
            text_node("Brand", rect((0, 1), (1, 1), (0, 1), (60, -390), (-120, 100)),
                      T("Main", "menuTitle", "Kivo", "Kivo", "Kivo"), size=TYPE["title"],
                      color="style:textOnPrimary", bold=True, align=ML, wrap=False),
            icon_button("Close", rect((1, 1), (1, 1), (1, 1), (-30, -60), (130, 130)), "close", [], id="menuClose"),
        ]),
        node("Entries", [fill()], rows),
        language_button("Language", rect((0, 0), (0, 0), (0, 0), (60, 80), (420, 120)), light=False) | {},
    ])
    menu = node("Menu", [fill(), {"type": "CanvasGroup"}], [
        node("Dim", [fill(), image("style:overlay", raycast=True),
                     {"type": "Button", "transition": 0, "onClick": [bind(MENU, "CloseBurgerMenu")]}]),
        drawer,
    ], active=False, id="menu")
    # The language button of the drawer sits on a tinted chip so that it reads on white.
    lang = drawer["children"][2]
    lang["components"][1]["color"] = "style:background"

    error = node("ErrorText", [at_bottom(120, 110, margin=80)] +
                 label(text="", size=TYPE["body"], color="style:danger", bold=True, wrap=False, fit=True),
                 id="errorText")
    canvas = node("Canvas", [{"type": "Canvas"}, mirror()], [
        node("Background", [fill(), image("style:background")]),
        node("Pages", [fill()], pages),
        header,
        error,
        menu,
        node("Helpers", [{"type": "myuimanager"}], id="mainHelpers"),
    ])
    roots = [
        node("MainUiManager", [{
            "type": "MainUiManager", "coinsText": ref("coinsText", "Label"),
            "ticketsText": ref("ticketsText", "Label"), "errorText": ref("errorText", "Label"),
            "errorTextTime": 3, "guestPanel": "@prefab:MainGuestPanel",
            "pages": [ref(p["_id"]) for p in pages], "nickName": ref("nickName", "Label")}],
            id="mainUiManager"),
        node("Managers", [
            {"type": "mySceneManager"},
            {"type": "GameManager", "MainPage": ref("mainPage"), "GameRoomPage": ref("roomPage"),
             "continueGameRoomPage": ref("continuePage"), "ClosedGameRoomPage": ref("closedPage"),
             "myMainUiManager": MAIN},
            {"type": "AnimationManager", "burgerMenu": ref("menu"), "burgerMenuAnimationTime": 0.25,
             "burgerButton": ref("burger", "Button"), "closeButton": ref("menuClose", "Button")},
            {"type": "LanguageManager"},
        ], id="gameManager"),
        node("Systems", [], [node("PersistentRoot", [{"type": "PersistentRoot"}, {"type": "LimitFps"}])]),
        canvas,
    ]
    # The menu's manager looks for the screen's canvas when it is enabled: the canvas comes first.
    roots.append(roots.pop(1))
    return {"roots": resolve(roots)}


def guest_panel():
    """The panel that invites a guest to sign up; made anew each time a guest asks for the profile."""
    here = "@.#myuimanager"
    return node("MainGuestPanel", [fill(), image("style:overlay", raycast=True), {"type": "myuimanager"}], [
        node("Card", [at_bottom(-60, 1460), image("#FFFFFF", "panel", sliced=True, raycast=True)], [
            node("Close", [rect((1, 1), (1, 1), (1, 1), (-40, -40), (130, 130)),
                           {"type": "Button", "onClick": [bind("@../..#myuimanager", "Close", "@../..")]}], [
                icon("Icon", fill(16, 16, 16, 16), "close", "style:textMuted", raycast=True)]),
            icon("Picture", at_top(110, 420, 420), "auth_guest"),
            text_node("Title", at_top(570, 110, margin=100),
                      T("Main", "guestTitle", "Sign up to open your profile", "Inscrivez-vous pour votre profil",
                        "سجل لفتح ملفك الشخصي"), size=TYPE["title"] - 8, bold=True, wrap=False, fit=True),
            text_node("Body", at_top(700, 200, margin=130),
                      T("Main", "guestBody", "A free account keeps your coins, your rooms and your prizes.",
                        "Un compte gratuit garde vos pièces, vos salles et vos prix.",
                        "الحساب المجاني يحفظ عملاتك وغرفك وجوائزك."),
                      size=TYPE["body"], color="style:textMuted"),
            node("SignUp", [at_top(950, 170, margin=120), image("style:primary", "button", sliced=True, raycast=True),
                            {"type": "Button", "colors": {"pressedColor": "style:pressed"},
                             "onClick": [bind("@../..#myuimanager", "OpenSignUp")]}], [
                text_node("Text", fill(left=40, right=40),
                          T("Auth", "createAccount", "Create my account", "Créer mon compte", "أنشئ حسابي"),
                          size=TYPE["button"], color="style:textOnPrimary", bold=True, wrap=False, fit=True)]),
            node("NotNow", [at_top(1150, 150, margin=120)] +
                 label(T("Main", "notNow", "Not now", "Plus tard", "ليس الآن"), size=TYPE["body"],
                       color="style:textMuted", bold=True, wrap=False, raycast=True) +
                 [{"type": "Button", "onClick": [bind("@../..#myuimanager", "Close", "@../..")]}]),
        ]),
    ])


def write_locales():
    for group, table in (("auth", "Auth"), ("main", "Main")):
        for i, lang in enumerate(("EN", "FR", "AR")):
            code, name, rtl = HEADER[lang]
            entries = {k: v[i] for k, v in sorted(TEXTS[table].items())}
            path = ROOT / "assets/locales" / ("%s.%s.json" % (group, lang.lower()))
            doc = {"locale": {"code": code, "name": name, "rightToLeft": rtl}, "tables": {table: entries}}
            path.write_text(json.dumps(doc, ensure_ascii=False, indent=2) + "\n")


def dump(path, doc, force=False):
    target = ROOT / path
    text = json.dumps(doc, ensure_ascii=False, indent=1) + "\n"
    if target.exists() and not force and json.loads(target.read_text()) != doc:
        print("%s has been edited since it was generated; left as it is (--force overwrites)" % path)
        return
    target.write_text(text)


if __name__ == "__main__":
    sys.path.insert(0, str(ROOT / "tools" / "rooms"))
    import main_layout  # the wallet, catalogue and room lists on the main screen

    force = "--force" in sys.argv[1:]
    dump("assets/scenes/Auth.json", auth_scene(), force)
    dump("assets/scenes/Main.json", main_layout.patch(main_scene()), force)
    dump("assets/prefabs/MainGuestPanel.json", guest_panel())
    write_locales()
