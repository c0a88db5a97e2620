// Seed content written for this project: three games, partners and their prizes, rooms of
// every kind with dates relative to now, quiz questions in three languages, players with
// scores, avatars, advertising pictures, themes and referral tiers.
#include <array>
#include <fstream>

#include "server/accounts.h"
#include "server/catalogue.h"
#include "server/server.h"

namespace kivo::server {

namespace {

// In seconds, the unit of ctx.Now(), since the dates below are sums of the two.
constexpr int64_t kDay = 24 * 3600;

// Holds bare pointers without copying, so it is filled with string literals, which live as long as
// the program.
struct Text3 {
  const char* en;
  const char* fr;
  const char* ar;
};

// The argument order fixes the language: English, French, Arabic. The stored text is then picked
// by these upper-case codes.
json Texts(const json& en, const json& fr, const json& ar) {
  return {{"EN", en}, {"FR", fr}, {"AR", ar}};
}

// Replaces each occurrence, searching again from the start every time, so value must not contain
// key or the loop would not end. With {name} and City Bike, "Win the {name}" becomes "Win the City
// Bike".
std::string Fill(std::string text, const std::string& key, const std::string& value) {
  for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  return text;
}

// Only records how the picture is to be drawn; drawing waits for the first request. Replacing by
// name lets the same picture be registered repeatedly, as quiz questions that share an icon do.
void Picture(Context& ctx, const std::string& name, const std::string& kind,
             const std::string& label, const std::string& extra = {}) {
  ctx.db.Exec("INSERT OR REPLACE INTO pictures_used (name, kind, label, extra) VALUES (?, ?, ?, ?)",
              {name, kind, label, extra});
}

// The kind does more than label the game: it goes into the pictures' extra text and decides in
// Participation which of the score fields is filled.
struct GameSeed {
  const char* id;
  const char* name;
  const char* link;  // the scene a participation opens
  const char* kind;
  Text3 description, genre, rules;
  std::array<Text3, 3> bonuses;
};

// The order matters: rooms pick their game by index modulo 3, and the endless rooms' slogans
// follow the same order. Each id starts with a two-character prefix that Seed cuts off to name
// pictures and rooms.
const GameSeed kGames[] = {
    {"g-brainko",
     "Brainko",
     "Levels",
     "quiz",
     {"A quiz of seven levels: ten timed questions each, and a partner level in every room.",
      "Un quiz en sept niveaux : dix questions chronométrées par niveau, et un niveau partenaire "
      "dans chaque salle.",
      "مسابقة من سبعة مستويات: عشرة أسئلة موقوتة في كل مستوى، ومستوى للشريك في كل غرفة."},
     {"Quiz", "Quiz", "مسابقة"},
     {"Answer each question before the clock runs out: the faster you answer, the more points you "
      "score. Finish a level to unlock the next one.",
      "Répondez à chaque question avant la fin du chrono : plus vous répondez vite, plus vous "
      "marquez de points. Terminez un niveau pour débloquer le suivant.",
      "أجب عن كل سؤال قبل انتهاء الوقت: كلما أجبت أسرع ربحت نقاطا أكثر. أكمل مستوى لفتح المستوى "
      "التالي."},
     {{{"Extra time", "Temps bonus", "وقت إضافي"},
       {"Double points", "Points doublés", "نقاط مضاعفة"},
       {"Second chance", "Seconde chance", "فرصة ثانية"}}}},
    {"g-zumbo",
     "Zumbo",
     "zumbo",
     "platformer",
     {"Climb as high as you can: the hero runs by himself and you tap to jump. Collect coins and "
      "gems and dodge the hazards.",
      "Grimpez le plus haut possible : le héros court tout seul, touchez l'écran pour sauter. "
      "Ramassez pièces et gemmes et évitez les pièges.",
      "تسلق أعلى ما يمكن: البطل يركض وحده وأنت تلمس الشاشة للقفز. اجمع القطع والجواهر وتجنب "
      "المخاطر."},
     {"Platformer", "Plateforme", "منصات"},
     {"Tap to jump, tap again in the air to double-jump, jump against a wall to bounce off it. "
      "Your best score counts for the room.",
      "Touchez pour sauter, touchez encore en l'air pour un double saut, sautez contre un mur pour "
      "rebondir. Votre meilleur score compte pour la salle.",
      "المس للقفز، والمس مرة أخرى في الهواء لقفزة مزدوجة، واقفز نحو الجدار لترتد عنه. أفضل نتيجة "
      "لك تحتسب في الغرفة."},
     {{{"Coin magnet", "Aimant à pièces", "مغناطيس القطع"},
       {"Jump pad", "Tremplin", "منصة القفز"},
       {"Gems", "Gemmes", "جواهر"}}}},
    {"g-tikko",
     "Tikko",
     "Tikko",
     "tap",
     {"A lucky machine that draws entries for the room's prize draw. Double them, multiply them or "
      "go for a tapping spree.",
      "Une machine porte-bonheur qui tire des participations pour le tirage au sort de la salle. "
      "Doublez-les, multipliez-les ou lancez une frénésie de tapes.",
      "آلة الحظ التي تسحب مشاركات في سحب جائزة الغرفة. ضاعفها أو اضربها أو انطلق في جولة نقر "
      "سريعة."},
     {"Luck", "Chance", "حظ"},
     {"Press the machine to draw 50 to 60 entries. Pick a bonus first to double or multiply them, "
      "or tap as fast as you can for five seconds. The machine rests for an hour after each play.",
      "Appuyez sur la machine pour tirer 50 à 60 participations. Choisissez d'abord un bonus pour "
      "les doubler ou les multiplier, ou tapez le plus vite possible pendant cinq secondes. La "
      "machine se repose une heure après chaque partie.",
      "اضغط على الآلة لسحب 50 إلى 60 مشاركة. اختر مكافأة أولا لمضاعفتها أو ضربها، أو انقر بأسرع ما "
      "يمكن لمدة خمس ثوان. ترتاح الآلة ساعة بعد كل لعبة."},
     {{{"Double", "Double", "مضاعفة"},
       {"Multiply", "Multiplicateur", "ضرب"},
       {"Tap spree", "Frénésie", "نقر سريع"}}}},
};

struct PartnerSeed {
  const char* id;
  const char* name;
};
// Rooms index this table modulo 6, written as a plain number, so adding or removing a partner
// means changing those expressions too. The ids keep a two-character prefix that Seed cuts off.
const PartnerSeed kPartners[] = {
    {"p-medina", "Medina Telecom"}, {"p-sahel", "Sahel Foods"}, {"p-carthage", "Carthage Motors"},
    {"p-jasmin", "Jasmin Bank"},    {"p-atlas", "Atlas Sport"}, {"p-oasis", "Oasis Electronics"}};

// The id also names the prize picture, and the icon tells the drawing code what to show on it.
struct ProductSeed {
  const char* id;
  const char* icon;
  const char* category;
  Text3 name;
};
// Thirteen entries, a number the room loops repeat as a literal modulus. The endless and event
// rooms also point at fixed positions, so reordering the table changes their prizes.
const ProductSeed kProducts[] = {
    {"phone", "phone", "Electronics", {"Smartphone X10", "Smartphone X10", "هاتف ذكي X10"}},
    {"headphones",
     "headphones",
     "Electronics",
     {"Wireless Headphones", "Casque sans fil", "سماعات لاسلكية"}},
    {"bike", "bicycle", "Sport", {"City Bike", "Vélo de ville", "دراجة المدينة"}},
    {"watch", "watch", "Accessories", {"Sport Watch", "Montre sport", "ساعة رياضية"}},
    {"console", "console", "Games", {"Game Console", "Console de jeux", "جهاز ألعاب"}},
    {"tablet",
     "tablet",
     "Electronics",
     {"Tablet 10 inch", "Tablette 10 pouces", "جهاز لوحي 10 بوصات"}},
    {"speaker",
     "speaker",
     "Electronics",
     {"Bluetooth Speaker", "Enceinte Bluetooth", "مكبر صوت بلوتوث"}},
    {"camera",
     "camera",
     "Electronics",
     {"Instant Camera", "Appareil photo instantané", "كاميرا فورية"}},
    {"shoes", "sneaker", "Sport", {"Running Shoes", "Chaussures de course", "حذاء الجري"}},
    {"backpack",
     "backpack",
     "Travel",
     {"Travel Backpack", "Sac à dos de voyage", "حقيبة ظهر للسفر"}},
    {"coffee", "coffee", "Home", {"Coffee Machine", "Machine à café", "آلة القهوة"}},
    {"voucher",
     "voucher",
     "Vouchers",
     {"Shopping Voucher 100 DT", "Bon d'achat 100 DT", "قسيمة شراء 100 دينار"}},
    {"scooter",
     "scooter",
     "Sport",
     {"Electric Scooter", "Trottinette électrique", "دراجة كهربائية صغيرة"}},
};

// A player's index sets the id, the balances, the referral and the sign-up date, so reordering
// changes who is referred or idle. The sign-up is 30 minus the index days ago; past 30 names it
// would reach now and then the future.
const char* const kPlayers[] = {"Yasmine", "Skander", "Lina_T", "Omar99", "Nour",   "Rami",
                                "Salma",   "Karim_B", "Ines",   "Mehdi",  "Amira",  "Youssef",
                                "Hiba",    "Aziz",    "Mariem", "Fedi",   "Rania",  "Walid",
                                "Sirine",  "Hamza",   "Eya",    "Bilel",  "Chaima", "Anis",
                                "Dorra",   "Ghassen", "Maha",   "Tarek",  "Olfa",   "Zied"};
// Bounds both the avatar rows and the modulus that gives players their photo, so a seeded photo
// always names an existing avatar.
constexpr int kAvatarCount = 8;

// Quiz questions: arithmetic, sequences and time, harder with each level.
struct QuestionText {
  std::string question, theme;
};

// Words one generated question. The kind numbers are shared with AddQuestion, which computes the
// answer, so a kind changed in one must be changed in the other. Kinds 0 to 2 use a and b, kind 3
// uses all three numbers and the rest use a alone. A language other than FR or AR gets English.
QuestionText Phrase(int kind, const std::string& lang, int a, int b, int c) {
  std::string sa = std::to_string(a), sb = std::to_string(b), sc = std::to_string(c);
  bool fr = lang == "FR", ar = lang == "AR";
  switch (kind) {
    case 0:
      return {fr   ? "Combien font " + sa + " + " + sb + " ?"
              : ar ? "كم يساوي " + sa + " + " + sb + "؟"
                   : "How much is " + sa + " + " + sb + "?",
              fr   ? "Calcul mental"
              : ar ? "الحساب الذهني"
                   : "Mental arithmetic"};
    case 1:
      return {fr   ? "Combien font " + sa + " - " + sb + " ?"
              : ar ? "كم يساوي " + sa + " - " + sb + "؟"
                   : "How much is " + sa + " - " + sb + "?",
              fr   ? "Calcul mental"
              : ar ? "الحساب الذهني"
                   : "Mental arithmetic"};
    case 2:
      return {fr   ? "Combien font " + sa + " x " + sb + " ?"
              : ar ? "كم يساوي " + sa + " x " + sb + "؟"
                   : "How much is " + sa + " x " + sb + "?",
              fr   ? "Multiplications"
              : ar ? "الضرب"
                   : "Multiplication"};
    case 3:
      return {fr   ? "Quel nombre vient ensuite : " + sa + ", " + sb + ", " + sc + ", ... ?"
              : ar ? "ما العدد التالي: " + sa + "، " + sb + "، " + sc + "، ...؟"
                   : "Which number comes next: " + sa + ", " + sb + ", " + sc + ", ...?",
              fr   ? "Suites"
              : ar ? "المتتاليات"
                   : "Sequences"};
    case 4:
      return {fr   ? "Combien y a-t-il de minutes dans " + sa + " heures ?"
              : ar ? "كم دقيقة في " + sa + " ساعات؟"
                   : "How many minutes are there in " + sa + " hours?",
              fr   ? "Le temps"
              : ar ? "الوقت"
                   : "Time"};
    case 5:
      return {fr   ? "Combien y a-t-il de jours dans " + sa + " semaines ?"
              : ar ? "كم يوما في " + sa + " أسابيع؟"
                   : "How many days are there in " + sa + " weeks?",
              fr   ? "Le temps"
              : ar ? "الوقت"
                   : "Time"};
    default:
      return {fr   ? "Quelle est la moitié de " + sa + " ?"
              : ar ? "ما هو نصف " + sa + "؟"
                   : "What is half of " + sa + "?",
              fr   ? "Nombres"
              : ar ? "الأعداد"
                   : "Numbers"};
  }
}

// A small repeatable generator: the same start value gives the same questions and the same order
// of answers on each seeding, which a random device would not.
struct Lcg {
  uint32_t s;
  // Returns 0 to n - 1, and n must be positive. The state wraps at 32 bits, which unsigned
  // arithmetic allows. The upper half is used because the low bits of such a generator repeat
  // after short cycles.
  int Next(int n) {
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
  }
};

// Makes one question with its four answers and stores it. The draws come from a shared generator,
// so adding or removing one changes the later questions made from the same rng.
void AddQuestion(Context& ctx, const std::string& id, const std::string& lang, int level,
                 const char* partnerId, const char* partner, int position, int kind, Lcg& rng) {
  // Makes the numbers grow with the level. Level 1 gives 4, so a is 2 to 21 and b is 1 to 12;
  // level 7 gives 52, so a is 2 to 261 and b is 1 to 156.
  int scale = level * level + 3;
  int a = 2 + rng.Next(5 * scale), b = 1 + rng.Next(3 * scale), c = 0, right;
  switch (kind) {
    case 0:
      right = a + b;
      break;
    case 1:
      // Keeps the difference from going below zero: 5 and 9 are asked as 9 - 5, answer 4.
      if (b > a) std::swap(a, b);
      right = a - b;
      break;
    case 2:
      a = 2 + rng.Next(3 + level * 2);
      b = 2 + rng.Next(9);
      right = a * b;
      break;
    case 3: {
      // Three terms are shown and the fourth is the answer: a start of 4 with a step of 3 shows 4,
      // 7, 10 and expects 13.
      int step = 2 + rng.Next(2 + level);
      a = 1 + rng.Next(10 * level);
      b = a + step;
      c = b + step;
      right = c + step;
      break;
    }
    case 4:
      // Starts at 2 because the sentences in Phrase are worded in the plural; the weeks below do
      // the same.
      a = 2 + rng.Next(3 + level);
      right = a * 60;
      break;
    case 5:
      a = 2 + rng.Next(5 + level * 2);
      right = a * 7;
      break;
    default:
      // Doubling makes a even, so the half is a whole number: level 1 gives 10 to 88.
      a = 2 * (5 + rng.Next(10 * scale));
      right = a / 2;
      break;
  }
  QuestionText text = Phrase(kind, lang, a, b, c);
  // The partner's name goes in front of the theme, after Phrase has chosen the theme in the
  // question's language.
  if (partner) text.theme = std::string(partner) + " - " + text.theme;
  std::vector<int> answers{right};
  // Wrong answers stay near the right one so that they look plausible: for 120 they lie 1 to 12
  // above or below it. For small numbers the distance is at most 2.
  int spread = std::max(2, right / 10);
  while (answers.size() < 4) {
    int candidate = right + (rng.Next(2) ? 1 : -1) * (1 + rng.Next(spread));
    // Negative and repeated candidates are dropped and drawn again, so the four choices differ
    // from one another.
    if (candidate >= 0 && std::find(answers.begin(), answers.end(), candidate) == answers.end())
      answers.push_back(candidate);
  }
  // Shuffles from the back, swapping each slot with a random one at or before it. Without this the
  // right answer would stay first.
  for (size_t i = answers.size(); i > 1; --i)
    std::swap(answers[i - 1], answers[static_cast<size_t>(rng.Next(static_cast<int>(i)))]);
  // The choices are stored as a JSON array of texts, and the right answer is stored by its text
  // instead of its position, so the shuffle needs no record.
  json list = json::array();
  for (int v : answers) list.push_back(std::to_string(v));
  ctx.db.Exec(
      "INSERT INTO questions (id, lang, level, partner_id, position, question, theme, answers, "
      "right_answer, image) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)",
      {id, lang, level, partnerId ? Arg(partnerId) : Arg(Null{}), position, text.question,
       text.theme, list.dump(), std::to_string(right)});
}

// One question of the content file in one language: the right answer is listed first and
// stored apart; the answers are shuffled so that it is not always first.
void AddContentQuestion(Context& ctx, const std::string& id, const std::string& lang, size_t li,
                        int level, const char* partnerId, const char* partner, int position,
                        const json& q, Lcg& rng) {
  // li is the language's place in the file's languages list, and theme, question and answers each
  // hold their translations in that same order.
  std::string theme = q["theme"][li].get<std::string>();
  if (partner) theme = std::string(partner) + " - " + theme;
  json answers = q["answers"][li];
  // Copied before the shuffle: a reference to slot 0 would show whichever answer lands there.
  const std::string right = answers[0].get<std::string>();
  for (size_t i = answers.size(); i > 1; --i)
    std::swap(answers[i - 1], answers[static_cast<size_t>(rng.Next(static_cast<int>(i)))]);
  Arg image = Null{};
  // The member must be present in each question, with null for no picture, because a const json
  // cannot be asked by index for a key it lacks.
  if (q["picture"].is_string()) {
    const std::string icon = q["picture"].get<std::string>();
    // The name depends on the icon alone, so questions with the same icon, in whatever language,
    // share one picture. Its label is the same in each case, so registering it again changes
    // nothing.
    Picture(ctx, "quiz_" + icon, "product", "Kivo Quiz", icon);
    image = Arg("quiz_" + icon);
  }
  ctx.db.Exec(
      "INSERT INTO questions (id, lang, level, partner_id, position, question, theme, answers, "
      "right_answer, image) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {id, lang, level, partnerId ? Arg(partnerId) : Arg(Null{}), position,
       q["question"][li].get<std::string>(), theme, answers.dump(), right, image});
}

// The quiz's questions from assets/data/quiz_questions.json (the levels' sets and the partner
// set, each in every language of the file); false when the file is missing or unreadable.
bool SeedQuizContent(Context& ctx) {
  std::ifstream in(ctx.options.dataDir + "/quiz_questions.json");
  if (!in) return false;
  // Exceptions are off here, so malformed text gives a discarded value, which fails the object
  // test below. Because doc is not const, asking for a missing member yields null, which fails the
  // array test.
  json doc = json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc["languages"].is_array() || !doc["levels"].is_array()) return false;
  // The tests above cover only the outer shape. A member of the wrong type further down makes get
  // throw, and that is turned into a message and a false result.
  try {
    const json& langs = doc["languages"];
    for (size_t li = 0; li < langs.size(); ++li) {
      const std::string lang = langs[li].get<std::string>();
      // The start value comes from the code's two letters: EN gives 69 * 131 + 78 = 9117. The
      // shuffles are thus repeatable and differ between the languages.
      Lcg rng{static_cast<uint32_t>(lang[0] * 131 + lang[1])};
      for (const json& level : doc["levels"]) {
        const int n = level["level"].get<int>();
        int position = 0;
        for (const json& q : level["questions"]) {
          // Language, level and position make the id unique: the first English question of level 1
          // is q-EN-1-0.
          AddContentQuestion(ctx,
                             "q-" + lang + "-" + std::to_string(n) + "-" + std::to_string(position),
                             lang, li, n, nullptr, nullptr, position, q, rng);
          ++position;
        }
      }
      // The file has one partner set, stored once per partner and language with the partner's id
      // in the question id and its name in the theme. These rows get level 3, as do the generated
      // partner questions in Seed.
      for (const PartnerSeed& p : kPartners) {
        int position = 0;
        for (const json& q : doc["partner"]) {
          AddContentQuestion(ctx,
                             std::string("q-") + p.id + "-" + lang + "-" + std::to_string(position),
                             lang, li, 3, p.id, p.name, position, q, rng);
          ++position;
        }
      }
    }
  } catch (const json::exception& e) {
    std::fprintf(stderr, "quiz_questions.json: %s\n", e.what());
    return false;
  }
  return true;
}

// Turns an index from 0 into a number from 1: r and 0 give r-001. The participation loops rebuild
// room ids with the same call, so both must use the same prefix and index.
std::string RoomId(const char* prefix, int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s-%03d", prefix, i + 1);
  return buf;
}

// The account is created as verified, with the nickname also used as full name. An empty
// referredBy is stored as NULL, meaning no referrer, so that it never matches a client id.
void AddPlayer(Context& ctx, const std::string& id, const std::string& email,
               const std::string& nickname, const std::string& photo, long long coins,
               long long tickets, const std::string& code, const std::string& referredBy,
               int64_t created) {
  ctx.db.Exec(
      "INSERT INTO clients (id, email, password_hash, nickname, fullname, photo, referral_code, "
      "referred_by, "
      "verified, balance_point, balance_ticket, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, "
      "?)",
      {id, email, SeedPasswordHash(ctx.options.fastHash), nickname, nickname, photo, code,
       referredBy.empty() ? Arg(Null{}) : Arg(referredBy), coins, tickets, created});
}

// Derives a score from seed by arithmetic, so leaderboards come out the same on each seeding. Quiz
// rows get a level from 1 to 7 and a matching score, platformer rows a high score from 300 to
// 2799, and other kinds 55 to 954 entries. Fields a kind does not use keep their start values. An
// existing row for the same player and room is kept.
void Participation(Context& ctx, const std::string& client, const std::string& room,
                   const char* kind, int seed, int64_t when) {
  int score = 0, high = 0, level = 1, entrys = 0;
  if (std::string(kind) == "quiz") {
    level = 1 + seed % 7;
    // Each finished level counts 70 points, plus 0 to 59 for the current one: seed 5 is on level 6
    // with 5 * 70 + 35 = 385.
    score = (level - 1) * 70 + seed * 7 % 60;
    high = score;
  } else if (std::string(kind) == "platformer") {
    high = 300 + seed * 37 % 2500;
  } else {
    entrys = 55 + seed * 53 % 900;
  }
  ctx.db.Exec(
      "INSERT OR IGNORE INTO participations (client_id, room_id, payment_type, charged, score, "
      "high_score, "
      "current_level, bonus_level, entrys, created, updated) VALUES (?, ?, 'KIVOCOIN', 0, ?, ?, ?, "
      "?, ?, ?, ?)",
      {client, room, score, high, level, seed % 2, entrys, when, when});
}

}  // namespace

// The games table stands for the whole content, and Seed fills it first. A true result therefore
// says that seeding has begun, not that each later table is filled.
bool HasContent(Context& ctx) {
  return ctx.db.One("SELECT 1 FROM games LIMIT 1").has_value();
}

// Empties the tables but keeps them. A table added to the database has to be listed here too, or
// its rows survive the wipe and may refer to clients or rooms that are gone.
void WipeData(Context& ctx) {
  for (const char* table :
       {"clients",   "tokens",        "codes",          "mailbox",         "games",     "partners",
        "products",  "rooms",         "participations", "movements",       "echoes",    "questions",
        "avatars",   "pictures_used", "referral_tiers", "referral_claims", "minigames", "payments",
        "idp_codes", "idempotency",   "ledger"})
    ctx.db.Exec(std::string("DELETE FROM ") + table);
}

// Fills the content tables with fixed ids through mostly plain inserts, so it expects them to be
// empty, as WipeData leaves them. The time is read once so that all dates are relative to the same
// moment.
void Seed(Context& ctx) {
  int64_t now = ctx.Now();
  int position = 0;
  for (const GameSeed& g : kGames) {
    // Adding 2 to the pointer skips the id's prefix: g-zumbo gives logo_zumbo and banner_zumbo.
    std::string logo = std::string("logo_") + (g.id + 2),
                banner = std::string("banner_") + (g.id + 2);
    Picture(ctx, logo, "logo", g.name, g.kind);
    Picture(ctx, banner, "banner", g.name, g.kind);
    // Builds the game's texts in one language: 0 is English, 1 French and anything else Arabic.
    // The calls below must keep that order, because Texts assigns the codes by position.
    auto texts = [&](int l) {
      auto pick = [l](const Text3& t) { return l == 0 ? t.en : l == 1 ? t.fr : t.ar; };
      json bonuses = json::array();
      for (const Text3& b : g.bonuses) bonuses.push_back(pick(b));
      return json{{"description", pick(g.description)},
                  {"genre", pick(g.genre)},
                  {"rules", pick(g.rules)},
                  {"bonuses", bonuses}};
    };
    ctx.db.Exec(
        "INSERT INTO games (id, position, name, link, logo, images, locked, kind, texts) VALUES "
        "(?, ?, ?, ?, ?, ?, 0, ?, ?)",
        {g.id, position++, g.name, g.link, logo, json::array({logo, banner}).dump(), g.kind,
         Texts(texts(0), texts(1), texts(2)).dump()});
  }

  for (const PartnerSeed& p : kPartners) {
    // The bare key without the prefix: p-medina gives medina, which is used in the names of the
    // partner's pictures and in its link.
    std::string key = std::string(p.id).substr(2);
    json billboards = json::object();
    // Each slot gets its own picture, with the slot passed as extra text. The partner row maps the
    // slot to a list of names, here with a single entry.
    for (const char* slot : kBillboardSlots) {
      std::string name = "bb_" + key + "_" + slot;
      Picture(ctx, name, "billboard", p.name, slot);
      billboards[slot] = json::array({name});
    }
    // Named after the wide logo: a cache that holds the older square picture keeps it by name.
    Picture(ctx, "partnerlogo_" + key, "partner", p.name);
    Picture(ctx, "bonus_" + key, "bonus", p.name);
    ctx.db.Exec(
        "INSERT INTO partners (id, name, logo, link, bonus_picture, billboards) VALUES (?, ?, ?, "
        "?, ?, ?)",
        {p.id, p.name, "partnerlogo_" + key, "https://example.com/" + key, "bonus_" + key,
         billboards.dump()});
  }

  // Numbers the products across the loop, giving V-1000 to V-1012.
  int n = 0;
  for (const ProductSeed& p : kProducts) {
    std::string picture = std::string("prize_") + p.id;
    // The picture without a language suffix carries the English caption, and it is the one the
    // product row refers to.
    Picture(ctx, picture, "product", p.name.en, p.icon);
    // Each language's caption at its own address: a client's picture cache never refreshes a
    // name it holds, so one address per language is what lets a language change show.
    for (const auto& [code, name] :
         {std::pair{"en", p.name.en}, {"fr", p.name.fr}, {"ar", p.name.ar}})
      Picture(ctx, picture + "_" + code, "product", name, std::string(p.icon) + "|" + p.name.en);
    // Builds one language's texts and puts the translated product name into the description, so
    // each sentence below must contain the {name} mark.
    auto texts = [&](const char* name, const char* voucher, const char* description) {
      return json{
          {"name", name}, {"voucher", voucher}, {"description", Fill(description, "{name}", name)}};
    };
    json t = Texts(texts(p.name.en, "Delivered within 15 days after the room closes.",
                         "Win the {name}: finish first on the room's leaderboard."),
                   texts(p.name.fr, "Livré sous 15 jours après la clôture de la salle.",
                         "Gagnez {name} : terminez premier du classement de la salle."),
                   texts(p.name.ar, "يسلم في غضون 15 يوما بعد إغلاق الغرفة.",
                         "اربح {name}: احتل المركز الأول في ترتيب الغرفة."));
    ctx.db.Exec(
        "INSERT INTO products (id, idv, image, category, added, texts) VALUES (?, ?, ?, ?, ?, ?)",
        {p.id, "V-" + std::to_string(1000 + n++), picture, p.category, now - 60 * kDay, t.dump()});
  }

  // Counted from 1, as the players' photo names below are: avatar_1 is the first. Odd numbers are
  // drawn as a man, even ones as a woman.
  for (int i = 1; i <= kAvatarCount; ++i) {
    std::string name = "avatar_" + std::to_string(i);
    Picture(ctx, name, "avatar", name, i % 2 ? "man" : "woman");
    ctx.db.Exec("INSERT INTO avatars (id, position, picture) VALUES (?, ?, ?)",
                {"a-" + std::to_string(i), i, name});
  }
  // Only the English text is used, as the label drawn on the picture.
  const Text3 kAds[] = {{"Win a Smartphone X10", "", ""},
                        {"New rooms every day", "", ""},
                        {"Invite friends, earn coins", "", ""},
                        {"Spin the Kivo Wheel", "", ""}};
  for (int i = 0; i < 4; ++i) Picture(ctx, "ad_" + std::to_string(i + 1), "ad", kAds[i].en, "kivo");
  // The platformer's downloadable coin and gem pictures.
  Picture(ctx, "zumbo_coin", "token", "coin", "coin");
  Picture(ctx, "zumbo_gem", "token", "gem", "gem");
  const char* kThemes[] = {"Kivo Night", "Kivo Sunrise", "Kivo Oasis"};
  for (int i = 0; i < 3; ++i) Picture(ctx, "theme_" + std::to_string(i + 1), "theme", kThemes[i]);

  const int kOpenRooms = 66, kClosedRooms = 12;
  // Regular and event rooms have no slogan, but the member is still written for each language, so
  // their texts have the same shape as those of the endless rooms.
  auto roomTexts = Texts(json{{"slogan", ""}}, json{{"slogan", ""}}, json{{"slogan", ""}}).dump();
  for (int i = 0; i < kOpenRooms; ++i) {
    // Runs through 50, 100, 150 and 200 coins from room to room.
    int fee = 50 + (i % 4) * 50;
    // The different moduli mix games, prizes and partners. Index 25 gives the second game, the
    // thirteenth product, the second partner, 100 coins or 2 tickets, and an end in 6 days and 1
    // hour. The earliest end is a full day away, so each of these rooms is open right after
    // seeding.
    ctx.db.Exec(
        "INSERT INTO rooms (id, game_id, product_id, partner_id, kind, fee_coin, fee_ticket, "
        "finish, created, code, texts) "
        "VALUES (?, ?, ?, ?, 'regular', ?, ?, ?, ?, NULL, ?)",
        {RoomId("r", i), kGames[i % 3].id, kProducts[i % 13].id, kPartners[i % 6].id, fee,
         1 + i % 3, now + (1 + i % 20) * kDay + (i % 24) * 3600, now - i * 3600, roomTexts});
  }
  // These ended between 1 and 12 days ago and were created 30 days ago. With 30 rooms or more, the
  // last would end no later than they began.
  for (int i = 0; i < kClosedRooms; ++i) {
    ctx.db.Exec(
        "INSERT INTO rooms (id, game_id, product_id, partner_id, kind, fee_coin, fee_ticket, "
        "finish, created, code, texts) "
        "VALUES (?, ?, ?, ?, 'regular', 100, 2, ?, ?, NULL, ?)",
        {RoomId("c", i), kGames[i % 3].id, kProducts[(i + 5) % 13].id, kPartners[(i + 2) % 6].id,
         now - (1 + i) * kDay, now - 30 * kDay, roomTexts});
  }
  // One slogan for each game, in the order of kGames, because the loop below uses the same index
  // for both.
  const Text3 kSlogans[] = {
      {"Practise without limits", "Entraînez-vous sans limite", "تدرب بلا حدود"},
      {"Climb forever", "Grimpez sans fin", "تسلق بلا نهاية"},
      {"Tap just for fun", "Tapez pour le plaisir", "انقر من أجل المتعة"}};
  // Free rooms, one per game, with an end a year ahead. They are named after the game: e-brainko,
  // for example. The index times 4 picks products 0, 4 and 8.
  for (int i = 0; i < 3; ++i) {
    ctx.db.Exec(
        "INSERT INTO rooms (id, game_id, product_id, partner_id, kind, fee_coin, fee_ticket, "
        "finish, created, code, texts) "
        "VALUES (?, ?, ?, ?, 'endless', 0, 0, ?, ?, NULL, ?)",
        {std::string("e-") + (kGames[i].id + 2), kGames[i].id, kProducts[i * 4].id, kPartners[i].id,
         now + 365 * kDay, now - 90 * kDay,
         Texts(json{{"slogan", kSlogans[i].en}}, json{{"slogan", kSlogans[i].fr}},
               json{{"slogan", kSlogans[i].ar}})
             .dump()});
  }
  // Event rooms are the only seeded rooms with a code; the others store NULL there.
  const char* kCodes[] = {"KIVO2025", "SUMMER/FEST"};
  for (int i = 0; i < 2; ++i) {
    // Prizes and partners are taken by counting back from 11 and 5, the latter being the last
    // partner, which keeps these rooms apart from the endless ones.
    ctx.db.Exec(
        "INSERT INTO rooms (id, game_id, product_id, partner_id, kind, fee_coin, fee_ticket, "
        "finish, created, code, texts) "
        "VALUES (?, ?, ?, ?, 'event', 0, 0, ?, ?, ?, ?)",
        {RoomId("v", i), kGames[i].id, kProducts[11 - i].id, kPartners[5 - i].id, now + 10 * kDay,
         now - kDay, kCodes[i], roomTexts});
  }

  // Players: a demo account, and players with scores for the leaderboards.
  AddPlayer(ctx, "000000000000000000000001", "demo@kivo.test", "KivoDemo", "avatar_1", 1000, 20,
            "KVDEMO01", "", now - 40 * kDay);
  // Phone and birth date are not filled in here, although ClaimGift asks for them, so the profile
  // form still has something to complete.
  ctx.db.Exec(
      "UPDATE clients SET fullname = 'Kivo Demo', location = 'Tunis', gender = 'female' WHERE "
      "nickname = 'KivoDemo'");
  int j = 0;
  for (const char* nick : kPlayers) {
    char id[32];
    // The index is padded to two digits behind a prefix that differs from the demo account's id,
    // so the two cannot collide.
    std::snprintf(id, sizeof id, "0000000000000000000001%02d", j);
    // The first five players are referred by the demo account. Three of them have played, so Tiers
    // counts 3 active referrals and shows the first two tiers as claimable.
    AddPlayer(ctx, id, Lower(nick) + "@players.kivo.test", nick,
              "avatar_" + std::to_string(1 + j % kAvatarCount), 200 + j * 15, 3 + j % 5,
              "KVP" + std::to_string(10000 + j), j < 5 ? "000000000000000000000001" : "",
              // The last referred player signed up two days ago: still within the reminders'
              // week.
              now - (j == 4 ? 2 : 30 - j) * kDay);
    bool idle = j == 3 || j == 4;  // two referred players who have not played yet
    // Puts a player in every fourth open room, shifted by the player's index, so each room gets a
    // different quarter of the players. The first room gets indexes 0, 8, 12 and so on up to 28,
    // seven in all, as index 4 is idle.
    for (int r = 0; r < kOpenRooms; ++r) {
      if ((r + j) % 4 == 0 && !idle)
        Participation(ctx, id, RoomId("r", r), kGames[r % 3].kind, j * 13 + r,
                      now - (j + 1) * 3600);
    }
    // Closed rooms are fuller, with about two players in three. The plays are dated 20 days ago,
    // after these rooms were created and before the first of them ended.
    for (int r = 0; r < kClosedRooms; ++r) {
      if ((r + j) % 3 != 1 && !idle)
        Participation(ctx, id, RoomId("c", r), kGames[r % 3].kind, j * 7 + r * 3,
                      now - 20 * kDay + j * 60);
    }
    ++j;
  }
  // The first three open rooms cover the three games, with seeds 5, 6 and 7: a quiz score of 385,
  // a high score of 522 and 426 entries.
  for (int r = 0; r < 3; ++r)
    Participation(ctx, "000000000000000000000001", RoomId("r", r), kGames[r % 3].kind, 5 + r,
                  now - 7200);

  // Each pair is requirement first, then coins, while the INSERT below lists coins first. The ids
  // run from t-1 to t-4 in this order.
  const std::pair<int, int> kTiers[] = {{1, 50}, {3, 200}, {5, 400}, {10, 1000}};
  int t = 0;
  for (auto [requirement, coins] : kTiers)
    ctx.db.Exec("INSERT INTO referral_tiers (id, coins, requirement) VALUES (?, ?, ?)",
                {"t-" + std::to_string(++t), coins, requirement});

  if (!SeedQuizContent(ctx)) {
    // Without the question file the quiz still has something to play: generated sums.
    for (const char* lang : {"EN", "FR", "AR"}) {
      Lcg rng{static_cast<uint32_t>(lang[0] * 131 + lang[1])};
      for (int level = 1; level <= 7; ++level) {
        // Twelve questions run through the seven kinds at least once. Adding the level shifts the
        // start, so level 1 begins with kind 1 and level 2 with kind 2.
        for (int q = 0; q < 12; ++q)
          AddQuestion(
              ctx, std::string("q-") + lang + "-" + std::to_string(level) + "-" + std::to_string(q),
              lang, level, nullptr, nullptr, q, (q + level) % 7, rng);
      }
    }
    // Generated partner questions exist in English only, unlike those from the file, and their ids
    // carry no language.
    for (const PartnerSeed& p : kPartners) {
      // Id length and first letter after the prefix together differ for each of the six partners:
      // p-medina gives 8 * 977 + 109 = 7925. Two partners with equal values would get the same
      // questions.
      Lcg rng{static_cast<uint32_t>(std::string(p.id).size() * 977 +
                                    static_cast<unsigned char>(p.id[2]))};
      for (int q = 0; q < 12; ++q)
        AddQuestion(ctx, std::string("q-") + p.id + "-" + std::to_string(q), "EN", 3, p.id, p.name,
                    q, q % 7, rng);
    }
  }
}

}  // namespace kivo::server
