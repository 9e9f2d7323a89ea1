// The write side of the case register: criminal-code articles, the
// participants a procedure requires, and saving a case with its
// participants in one transaction.
#include "ui/repo.h"
#include "util/text.h"

#include <set>
#include <string>
#include <utility>

namespace verdolina::ui::repo {

namespace {

// Matches one article reference: an optional lettered point, an optional numbered part, then the
// required article number. Part and article may each carry a suffix after a dot, as in «ч. 4 ст.
// 228.1». The pattern has no anchors, because ARTICLE_RE repeats it.
const QString ARTICLE_ITEM
    = QStringLiteral("(?:п\\.\\s*«?[а-яё]»?\\s*)?(?:ч\\.\\s*\\d+(?:\\.\\d+)?\\s*)?ст\\.\\s*\\d+(?:\\.\\d+)?");

const QString ARTICLE_MESSAGE = QStringLiteral(
    "«Статья УК РФ»: укажите в формате «ч. 1 ст. 105 УК РФ» (можно несколько через запятую, например «ч. 3 ст. 30, "
    "ч. 4 ст. 228.1 УК РФ»).");

// A text trimmed, null when nothing is left.
std::optional<QString> trimmed_or_null(const std::optional<QString>& v)
{
    if (!v)
        return std::nullopt;
    QString t = util::strip(*v);
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// A party key of 0 is no choice, like none.
std::optional<std::int64_t> key_or_null(std::optional<std::int64_t> v)
{
    return v && *v != 0 ? v : std::nullopt;
}

} // namespace

// Accepts one or more references parted by commas or semicolons, with the name of the code once at
// the very end. «ч. 3 ст. 30, ч. 4 ст. 228.1 УК РФ» matches; the same text without «УК РФ» does
// not. The expression is built on the first call and shared afterwards.
const util::Regex& ARTICLE_RE()
{
    static const util::Regex re(QStringLiteral("^") + ARTICLE_ITEM + QStringLiteral("(?:\\s*(?:,|;)\\s*") + ARTICLE_ITEM
            + QStringLiteral(")*\\s+УК\\s+РФ$"),
        util::Regex::CaseInsensitive);
    return re;
}

// Brings spacing and the name of the code to one form without judging the content. «ч.1  ст.105 ук
// рф» first becomes «ч.1 ст.105 ук рф», then «ч. 1 ст. 105 ук рф», and finally «ч. 1 ст. 105 УК
// РФ». Text that is no article comes back with only such touches, so validate_article must check
// the result.
std::optional<QString> normalize_article(const std::optional<QString>& text)
{
    static const util::Regex spaces(QStringLiteral("\\s+"));
    static const util::Regex abbrev(QStringLiteral("(п|ч|ст)\\.\\s*"));
    static const util::Regex separator(QStringLiteral("\\s*([,;])\\s*"));
    static const util::Regex code(QStringLiteral("\\s*ук\\s*рф$"), util::Regex::CaseInsensitive);

    QString t = spaces.sub(util::strip(text.value_or(QString())), QStringLiteral(" "));
    if (t.isEmpty())
        return std::nullopt;
    // The pattern swallows any space after the dot and puts back exactly one, so «ст.105» and «ст.
    // 105» end up alike.
    t = abbrev.sub(t, [](const util::RegexMatch& m) { return m.group(1) + QStringLiteral(". "); });
    // Keeps the separator that was typed, comma or semicolon, removes space before it and leaves
    // one space after it.
    t = separator.sub(t, [](const util::RegexMatch& m) { return m.group(1) + QLatin1Char(' '); });
    // Works only at the end of the text and also where the spaces are missing: «ст. 105укрф»
    // becomes «ст. 105 УК РФ».
    return code.sub(t, QStringLiteral(" УК РФ"));
}

// A blank article passes, since the field is optional. The check runs on the normalized text, the
// same form save_case stores, so loose spacing is not refused.
void validate_article(const std::optional<QString>& text)
{
    const auto norm = normalize_article(text);
    if (norm && !ARTICLE_RE().full_match(*norm))
        throw ValidationError(ARTICLE_MESSAGE);
}

// Applies one of two rule sets. A criminal case needs a defended person and must represent one of
// them; any other case needs both sides, and naming who is represented is optional. The first
// broken rule throws, so only one message is shown at a time.
void validate_participants(const std::vector<Participant>& participants, std::optional<std::int64_t> represent,
    const std::optional<QString>& procedure)
{
    const std::optional<std::int64_t> represent_party_id = key_or_null(represent);
    QSet<QString> roles;
    for (const Participant& p : participants)
        roles.insert(p.role);

    if (is_criminal(procedure)) {
        // Collects parties and not roles, because the represented party must itself hold a
        // defended role. Being in the case as, say, a witness is not enough.
        QSet<std::int64_t> defended;
        for (const Participant& p : participants)
            if (DEFENDED_ROLES.contains(p.role))
                defended.insert(p.party_id);
        if (defended.isEmpty())
            throw ValidationError(QStringLiteral("В уголовном деле укажите подзащитного: подозреваемого, обвиняемого, "
                                                 "подсудимого или осуждённого."));
        if (!represent_party_id)
            throw ValidationError(QStringLiteral("«Представляю интересы»: выберите подзащитного."));
        if (!defended.contains(*represent_party_id))
            throw ValidationError(QStringLiteral("«Представляю интересы»: в уголовном деле это подзащитный — "
                                                 "подозреваемый, обвиняемый, подсудимый или осуждённый."));
        // Returning here keeps criminal cases away from the plaintiff and defendant rule below.
        return;
    }

    // One role from each set is enough; further participants with other roles do not matter.
    if (!roles.intersects(PLAINTIFF_ROLES) || !roles.intersects(DEFENDANT_ROLES))
        throw ValidationError(QStringLiteral("В деле должен быть минимум один истец и один ответчик."));
    if (represent_party_id) {
        bool present = false;
        for (const Participant& p : participants)
            present = present || p.party_id == *represent_party_id;
        if (!present)
            throw ValidationError(QStringLiteral("«Представляю интересы»: выберите участника этого дела."));
    }
}

// The order decides which message appears first when several things are wrong: title, then
// participants, then article. The article is checked only for a criminal procedure, since
// save_case discards it for others.
void validate_case(const CaseForm& data, const std::vector<Participant>& participants)
{
    if (util::strip(data.title).isEmpty())
        throw ValidationError(QStringLiteral("Укажите наименование дела."));
    validate_participants(participants, data.represent_party_id, data.procedure);
    if (is_criminal(data.procedure))
        validate_article(data.article);
}

// Inserts a case, or updates it when a non-zero id is given, replaces its participants and returns
// its id.
std::int64_t save_case(Database& db, const CaseForm& data, const std::vector<Participant>& participants,
    std::optional<std::int64_t> case_id)
{
    // Everything is checked before the first statement.
    validate_case(data, participants);
    const QString title = util::strip(data.title);

    std::optional<QString> article, order_no, criminal_case_no;
    // For other procedures these three stay null and are still written, so changing a case from
    // criminal to another kind clears what was stored in them.
    if (is_criminal(data.procedure)) {
        article = normalize_article(data.article);
        order_no = data.order_no;
        criminal_case_no = data.criminal_case_no;
    }

    std::vector<std::pair<const char*, storage::DbValue>> cols = {
        { "title", title },
        { "description", trimmed_or_null(data.description) },
        { "goal", trimmed_or_null(data.goal) },
        { "branch", trimmed_or_null(data.branch) },
        { "stage", trimmed_or_null(data.stage) },
        { "procedure", trimmed_or_null(data.procedure) },
        { "represent_party_id", key_or_null(data.represent_party_id) },
        { "folder_path", trimmed_or_null(data.folder_path) },
        { "article", trimmed_or_null(article) },
        { "order_no", trimmed_or_null(order_no) },
        { "criminal_case_no", trimmed_or_null(criminal_case_no) },
    };
    // The column joins the statement only when the form carries the field. Left out, an update
    // keeps the stored client; carried with 0, it is written as NULL.
    if (data.client_party_id) {
        cols.emplace_back("client_party_id", key_or_null(*data.client_party_id));
    }
    // Follows the same rule: a form without the setting leaves folder watching as it is stored.
    if (data.watch_folder)
        cols.emplace_back("watch_folder", *data.watch_folder ? 1 : 0);

    std::string names, sets, marks;
    storage::DbParams params;
    for (const auto& [name, value] : cols) {
        // The parameter list is empty only on the first pass, so it also tells whether a comma is
        // due.
        if (!params.empty()) {
            names += ", ";
            sets += ", ";
            marks += ", ";
        }
        names += name;
        sets += std::string(name) + "=?";
        marks += "?";
        params.push_back(value);
    }

    return db.transaction([&](storage::DbConnection& conn) {
        std::int64_t id = 0;
        if (case_id && *case_id != 0) {
            id = *case_id;
            // The id follows the column values because the WHERE placeholder comes last. The
            // insert path adds no such parameter.
            params.push_back(id);
            // Saving also sets in_list, so a case that was outside the list enters it on its next
            // save.
            conn.execute(
                "UPDATE cases SET " + sets + ", in_list=1, updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?",
                params);
        } else {
            id = conn.execute("INSERT INTO cases(" + names + ", in_list) VALUES(" + marks + ", 1)", params).lastrowid();
        }
        // The participants are replaced, not merged: anyone missing from the passed list is
        // dropped from the case. For a new case this deletes nothing.
        conn.execute("DELETE FROM case_party WHERE case_id=?", { id });
        std::set<std::pair<std::int64_t, QString>> seen;
        for (const Participant& p : participants) {
            // A repeated pair of party and role is stored once. Party 7 listed twice as plaintiff
            // gives one row, while party 7 in two different roles gives two.
            if (!seen.insert({ p.party_id, p.role }).second)
                continue;
            conn.execute("INSERT INTO case_party(case_id, party_id, role) VALUES(?,?,?)", { id, p.party_id, p.role });
        }
        return id;
    });
}

} // namespace verdolina::ui::repo
