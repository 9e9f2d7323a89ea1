/*
 * Prepares a court act added by hand for the shared practice index and words the index's answer.
 * anonymize_act hides personal data and lists the leaks that block sending, and leaks_text
 * explains them to the user. submit_body then checks text, leaks and requisites itself before it
 * builds the request body, so it does not depend on the earlier steps having run. Bad input is
 * reported by a ValueError whose message is meant for the user. Sending and saving are left to the
 * caller.
 */
#include "practice/submit.h"

#include "anon/anon_store.h"
#include "anon/anonymizer.h"
#include "anon/entity.h"
#include "anon/leaks.h"
#include "util/russian.h"
#include "util/text.h"
#include "util/value_forms.h"

#include <QUrl>
#include <algorithm>

namespace verdolina::practice {

using util::Json;

namespace {

// A missing key and a null both read as "", so the checks below need only one test for an absent
// value.
QString member(const Json& meta, const char* key)
{
    auto it = meta.find(key);
    if (it == meta.end() || it->is_null())
        return {};
    return util::text_form(*it);
}

// Expects host in lower case; the entries are stripped and lowered here.
bool host_allowed(const QString& host, const QStringList& allowed)
{
    return std::any_of(allowed.begin(), allowed.end(), [&](const QString& entry) {
        const QString e = util::lower(util::strip(entry));
        return !e.isEmpty() && (host == e || host.endsWith(u'.' + e));
    });
}

} // namespace

QStringList default_allowed_hosts()
{
    return config::Settings {}.allowed_hosts;
}

// An empty result means an unknown key, and validate_meta relies on that to refuse the level.
QString level_title(const QString& key)
{
    for (const auto& [k, title] : COURT_LEVELS)
        if (k == key)
            return title;
    return {};
}

// Rebuilds each placeholder from two groups of the match: category "X" and number "3" give
// "[X-3]", and whatever else was matched is dropped.
QString public_placeholders(const QString& text)
{
    return anon::PLACEHOLDER_RE().sub(text, [](const util::RegexMatch& m) {
        return u'[' + m.group(QStringLiteral("cat")) + u'-' + m.group(QStringLiteral("n")) + u']';
    });
}

// An empty result means that nothing blocking was found; other finds are dropped without notice.
std::vector<anon::Leak> check_leaks(const QString& text)
{
    std::vector<anon::Leak> out = anon::find_leaks(text);
    std::erase_if(out, [](const anon::Leak& l) { return !l.blocking; });
    return out;
}

AnonAct anonymize_act(tasks::FolderAnalysis& analysis, const QString& text)
{
    // Both lists come from one snapshot, so they belong to the same state of the settings.
    const auto settings = analysis.settings.snapshot();
    return anonymize_act(text, settings->stoplist, settings->allowlist, analysis.ner);
}

AnonAct anonymize_act(
    const QString& text, const QStringList& stoplist, const QStringList& allowlist, const anon::NerFunc& ner)
{
    // A dictionary of the act's own, in memory only: the act's persons never
    // meet the case's.
    anon::AnonStore store;
    anon::AnonymizerOptions options;
    // Case numbers stay readable in the text; submit_body sends case_no openly as well.
    options.hide_case_numbers = false;
    options.stoplist = stoplist;
    options.allowlist = allowlist;
    options.ner = ner;
    anon::Anonymizer anonymizer(store, options);
    anon::AnalyzeCall call;
    call.save = false;
    const anon::AnonResult r = anonymizer.analyze(text, call);
    AnonAct out;
    out.text = public_placeholders(r.text);
    out.hidden = static_cast<int>(r.replacements.size());
    // Looks at the rewritten text, not at r.text, because the rewritten one is what the caller
    // gets.
    out.leaks = check_leaks(out.text);
    return out;
}

QString leaks_text(const std::vector<anon::Leak>& leaks)
{
    QStringList words;
    for (const anon::Leak& l : leaks) {
        // A category without a title in LEAK_TITLES is shown by its code. Repeats are tested on
        // the final word, so two categories with one title are named once.
        QString word = l.category;
        for (const auto& [cat, title] : LEAK_TITLES)
            if (cat == l.category)
                word = title;
        if (!words.contains(word))
            words << word;
    }
    // Sorted, so the same set of leaks gives the same message wherever they stand in the text.
    std::sort(words.begin(), words.end());
    return QStringLiteral("Отправка заблокирована: в тексте остались незамаскированные данные (")
        + words.join(QStringLiteral(", "))
        + QStringLiteral("). Удалите или замените их в тексте и нажмите «Проверить снова».");
}

// Copies known keys into a new object, so an unexpected key in meta does not reach the request
// body. The first failed check throws, and the user sees one error at a time. Without today, the
// system date is the upper limit.
Json validate_meta(const Json& meta, const QStringList& allowed_hosts, std::optional<QDate> today)
{
    const Json m = meta.is_object() ? meta : Json::object();
    const QString court = util::strip(member(m, "court"));
    if (util::code_points(court) < 3 || util::code_points(court) > 300)
        throw ValueError(QStringLiteral("Укажите суд (полное наименование, от 3 символов)."));
    const QString level = member(m, "court_level");
    if (level_title(level).isEmpty())
        throw ValueError(QStringLiteral("Выберите уровень суда."));
    const QString date_text = util::strip(member(m, "date"));
    const auto date = read_ymd(date_text);
    if (!date)
        throw ValueError(QStringLiteral("Укажите дату акта."));
    // Both ends are allowed: 01.01.1991 passes and 31.12.1990 does not, today passes and tomorrow
    // does not.
    if (*date < QDate(1991, 1, 1) || *date > today.value_or(QDate::currentDate()))
        throw ValueError(QStringLiteral("Дата акта должна быть не раньше 01.01.1991 и не позже сегодняшнего дня."));
    const QString case_no = util::strip(member(m, "case_no"));
    if (case_no.isEmpty() || util::code_points(case_no) > 128)
        throw ValueError(QStringLiteral("Укажите номер дела (до 128 символов)."));
    Json out = Json::object();
    out["court"] = court.toStdString();
    out["court_level"] = level.toStdString();
    out["date"] = date_text.toStdString();
    out["case_no"] = case_no.toStdString();
    const QString act_type = util::strip(member(m, "act_type"));
    // The type, title and link are optional and left out when blank, but a type that is given must
    // fit: one character throws.
    if (!act_type.isEmpty()) {
        const auto n = util::code_points(act_type);
        if (n < 2 || n > 100)
            throw ValueError(QStringLiteral("Вид акта — от 2 до 100 символов."));
        out["act_type"] = act_type.toStdString();
    }
    const QString title = util::strip(member(m, "title"));
    // An overlong title is cut, not refused as an overlong type is.
    if (!title.isEmpty())
        out["title"] = util::left_code_points(title, 1000).toStdString();
    const QString url = util::strip(member(m, "url"));
    if (!url.isEmpty()) {
        // StrictMode makes a malformed link invalid where the default mode would try to repair it.
        // The host is decoded and lowered because host_allowed compares characters exactly.
        const QUrl parsed(url, QUrl::StrictMode);
        const QString host = util::lower(parsed.host(QUrl::FullyDecoded));
        if (!parsed.isValid() || util::lower(parsed.scheme()) != u"https" || host.isEmpty()
            || !host_allowed(host, allowed_hosts))
            throw ValueError(LINK_ERROR_TEXT);
        out["url"] = url.toStdString();
    }
    return out;
}

QString validate_text(const std::optional<QString>& text)
{
    const QString t = util::strip(text.value_or(QString()));
    if (util::code_points(t) < TEXT_MIN)
        throw ValueError(QStringLiteral("Текст акта слишком короткий: нужно не меньше ")
            + util::counted(TEXT_MIN, QStringLiteral("символа"), QStringLiteral("символов"), QStringLiteral("символов"))
            + u'.');
    // The lower limit counts code points, this one UTF-8 bytes: 1000 Cyrillic letters are 1000 for
    // TEXT_MIN but 2000 here.
    if (t.toUtf8().size() > TEXT_MAX_BYTES)
        throw ValueError(TEXT_TOO_LARGE_TEXT);
    return t;
}

Json submit_body(
    const Json& meta, const QString& anon_text, const QStringList& allowed_hosts, std::optional<QDate> today)
{
    // The stripped text is both what is checked for leaks and what goes into the body. A leak
    // throws before the requisites are looked at.
    const QString text = validate_text(anon_text);
    anon::ensure_no_leaks(text);
    Json out = validate_meta(meta, allowed_hosts, today);
    out["text"] = text.toStdString();
    return out;
}

// The second value is the kind of message: "info" when the index holds the act, whether new or
// already there, and "danger" for any other status, a missing one or an answer that is not an
// object.
std::pair<QString, QString> submit_result_text(const Json& res)
{
    const Json r = res.is_object() ? res : Json::object();
    const QString status = member(r, "status");
    const QString id = member(r, "id");
    const QString number = id.isEmpty() ? QStringLiteral("без номера") : id;
    if (status == u"inserted")
        return { QStringLiteral("Акт добавлен в общий индекс практики (№ ") + number
                + QStringLiteral("). Он сразу доступен в поиске с пометкой «") + util::lower(UNVERIFIED_MARK)
                + QStringLiteral("»."),
            QStringLiteral("info") };
    if (status == u"duplicate")
        return { QStringLiteral("Такой акт уже есть в индексе (№ ") + number
                + QStringLiteral(") — повторно не сохранён."),
            QStringLiteral("info") };
    auto err = r.find("error");
    QString reason
        = err != r.end() && util::truthy(*err) ? util::text_form(*err) : QStringLiteral("причина не указана");
    // The sentence brings its own full stop, so a reason ending in "." or "..." still closes with
    // one.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return { QStringLiteral("Сервер отклонил акт: ") + reason + u'.', QStringLiteral("danger") };
}

} // namespace verdolina::practice
