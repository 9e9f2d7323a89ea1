// Names found by their shape: Latin names after a title or under a letter's
// closing words, organisations with a legal form (or a label of a firm's
// name) and a quoted name.
#include "anon/detect_common.h"

namespace verdolina::anon::detect {

const Regex& org_re()
{
    static const Regex re = [] {
        const QString h = QStringLiteral(R"([ \t\x{a0}])");
        // Blanks with at most one line break, between the words of a form.
        const QString ws = QStringLiteral("(?:") + h + QStringLiteral(R"(++(?:\r?\n)") + h
            + QStringLiteral(R"(*+)?|\r?\n)") + h + QStringLiteral("*+)");
        // A legal form written out, in any of its cases: «Обществом с
        // ограниченной ответственностью», «Акционерного общества».
        const QString noun = QStringLiteral("(?:о|а|у|ом|е)");
        const QString adj = QStringLiteral("(?:ое|ого|ому|ым|ом)");
        const QString fem = QStringLiteral("(?:ая|ой|ую|ою)");
        const QString k_adj = QStringLiteral("(?:ое|ого|ому|им|ом)"); // of «-ское»
        const QString m_adj = QStringLiteral("(?:ый|ий|ого|его|ому|ему|ым|им|ом|ем)");
        const QString long_form = QStringLiteral("(?i:обществ") + noun + ws + u'с' + ws + QStringLiteral("ограниченной")
            + ws + QStringLiteral("ответственностью|(?:(?:публичн|непубличн|закрыт|открыт)") + adj + ws
            + QStringLiteral(")?акционерн") + adj + ws + QStringLiteral("обществ") + noun
            // Of the nineties: «Акционерное общество закрытого типа».
            + QStringLiteral("(?:") + ws + QStringLiteral("(?:закрытого|открытого)") + ws + QStringLiteral("типа)?|автономн")
            + fem + ws + QStringLiteral("некоммерческ") + fem + ws
            + QStringLiteral("организаци(?:я|и|ю|ей|ею)")
            // Its field of work may stand before the name: «… организация
            // профессионального образования «…»».
            + QStringLiteral("(?:") + ws + QStringLiteral("(?-i:[а-яё]{2,20}+)){0,3}")
            + QStringLiteral("|(?:саморегулируем") + fem + ws + QStringLiteral("организаци(?:я|и|ю|ей|ею)") + ws
            + QStringLiteral("(?-i:[а-яё]{2,20}+)") + ws + QStringLiteral(")?ассоциаци(?:я|и|ю|ей|ею)|товариществ")
            + noun + ws + QStringLiteral("собственников") + ws + QStringLiteral("(?:жилья|недвижимости)")
            // Other forms a work record of old still names: «Товарищество с
            // ограниченной ответственностью», a state or municipal unitary
            // enterprise (no body), a cooperative, a research and production
            // association, a private enterprise.
            + QStringLiteral("|товариществ") + noun + ws + u'с' + ws + QStringLiteral("ограниченной") + ws
            + QStringLiteral("ответственностью|(?:(?:федеральн") + adj + ws + QStringLiteral(")?(?:государственн|муниципальн)")
            + adj + ws + QStringLiteral(")?унитарн") + adj + ws + QStringLiteral("предприяти(?:е|я|ю|ем|и)")
            + QStringLiteral("|(?:(?:сельскохозяйственн|рыболовецк|кредитн)") + m_adj + ws
            + QStringLiteral(")?(?:производственн|сельскохозяйственн|потребительск|жилищно-строительн|гаражно-строительн)")
            + m_adj + ws
            + QStringLiteral("кооператив(?:а|у|ом|е)?|научно-производственн") + adj + ws
            + QStringLiteral("(?:объединени|предприяти)(?:е|я|ю|ем|и)|(?:(?:индивидуальн|мал)") + adj + ws
            + QStringLiteral(")?частн") + adj + ws + QStringLiteral("предприяти(?:е|я|ю|ем|и)")
            // A private school, kindergarten or clinic, its kind of work
            // before or after its noun: «Частное дошкольное образовательное
            // учреждение «…»», «частного учреждения здравоохранения «…»».
            + QStringLiteral("|частн") + adj + ws + QStringLiteral("(?:(?-i:[а-яё]{2,20}+|[А-ЯЁ]{2,20}+)") + ws
            + QStringLiteral("){0,2}учреждени(?:е|я|ю|ем|и)(?:") + ws + QStringLiteral("(?-i:[а-яё]{2,20}+|[А-ЯЁ]{2,20}+)){0,2}")
            // A public organisation of a region or a town («Региональная
            // общественная организация «Парусный клуб «…»»»).
            + QStringLiteral("|(?:(?:региональн|межрегиональн|местн|городск|общероссийск|международн)") + fem + ws
            + QStringLiteral(")?общественн") + fem + ws + QStringLiteral("организаци(?:я|и|ю|ей|ею)")
            + QStringLiteral("|(?:микрокредитн|микрофинансов)") + fem + ws + QStringLiteral("компани(?:я|и|ю|ей|ею)")
            + QStringLiteral("|(?:садоводческ|огородническ)") + k_adj + ws + QStringLiteral("некоммерческ") + k_adj + ws
            + QStringLiteral("товариществ") + noun
            // A bar, a fund, a union or a company named by its noun alone
            // takes a name that opens with a capital or a digit («обществу
            // «Вектор»», never «в обществе «потребления»»); a bar's name
            // alone is the value, as its register writes it, and so is a
            // name under its label (org_start).
            + QStringLiteral("|(?:(?<bare>коллеги(?:я|и|ю|ей|ею)") + ws + QStringLiteral("адвокатов|адвокатск") + k_adj + ws
            // A firm's name under its label in a form or a block of requisites.
            + QStringLiteral("бюро|(?:(?:полное|сокращ[её]нное|фирменное)") + ws + QStringLiteral("наименование(?:") + ws
            + QStringLiteral("(?&q))?+|наименование") + ws + QStringLiteral(R"((?&q))(?:[ \t\x{a0}]*+:)?)|)")
            + QStringLiteral("(?:(?:благотворительн|некоммерческ)") + m_adj + ws
            + QStringLiteral(")?фонд(?:а|у|ом|е)?|союз(?:а|у|ом|е)?|обществ") + noun
            + QStringLiteral(R"()(?=[ \t\x{a0}]*+(?:\r?\n[ \t\x{a0}]*+)?(?:[«"“„']|<<)(?-i:[A-ZА-ЯЁ0-9]))))");
        // A kind of business written out after a firm's form, before its
        // name: «Общество с ограниченной ответственностью профессиональная
        // коллекторская организация «…»», «… специализированный застройщик
        // «…»», in any letter case.
        const QString kind_of_business = QStringLiteral("(?:(?:") + ws
            + QStringLiteral("(?i:[а-яё]{1,20}(?:ая|ой|ую|ый|ий|ое|ого|ому|ым|им|ом|ем))){1,3}") + ws
            + QStringLiteral("(?i:организаци(?:я|и|ю|ей|ею)|компани(?:я|и|ю|ей|ею)|застройщик(?:а|у|ом|е)?))?");
        const QString short_form
            = QStringLiteral("(?:ООО|ОАО|ЗАО|ПАО|НАО|АО|НКО|АНО|РОО|МРОО|МОО|ГУП|МУП|ФГУП|ТСЖ|ТСН|СНТ|ЖСК|ГСК|КПК|МФО|МКК|МФК|КФХ|ТОО|АН|ЧДОУ|ЧПОУ|ЧОУ|ЧУЗ|ЧУ|НОЧУ|НЧОУ|НОУ|АУЦ|УЦ|"
                             // The older firms' forms, with their quoted name only. «МП»
                             // is as often the stamp's place of a form, and «ПК» a
                             // software package (org_is_firm).
                             "АОЗТ|АООТ|ИЧП|ЧП|НПО|НПП|НПФ|ПКФ|ПК|СПК|СХПК|ТД)"
                             // A kind of business after the form: «ООО ПКО «…»», «ООО МФК «…»»,
                             // a school's «АНО ПО «…»», «ЧОУ ДПО «…»»; a region's
                             // letters after a state's or a town's enterprise: «ГУП МО «…»».
                             R"((?:[ \t\x{a0}]+(?:ПКО|МФК|МКК|МФО|КПК|СЗ|УК|ЧОП|ЧОО|НПФ|КБ|СК|ИК|ПО|ДПО|ДО|ОО|ВО|ВПО|СПО|)"
                             R"((?<=ГУП[ \t\x{a0}]|МУП[ \t\x{a0}])(?:МО|РТ|РБ|РК|РД|СО|НСО|ЛО|ЯНАО|ХМАО)))?)");
        // A character of a quoted name, (?&c); a wrapped line goes on inside
        // it unless the next line plainly begins something else, its
        // indent counted as one with the line break (a letter's block set
        // deep to the right). A descriptor before an inner quoted name holds
        // no comma, (?&d). Called, not written out at each count, which would
        // make the pattern too large.
        const QString goes_on
            = QStringLiteral(R"(|\r?\n)") + next_line_goes_on(true) + QStringLiteral(R"([ \t\x{a0}]{0,80}+))");
        const QString chars = QStringLiteral(R"((?(DEFINE)(?<c>[^«»"“”„\r\n])") + goes_on
            + QStringLiteral(R"((?<d>[^«»"“”„\r\n,;])") + goes_on
            // Whose name a label names: «наименование работодателя».
            + QStringLiteral("(?<q>(?i:организации|юридического") + ws
            + QStringLiteral("лица|предприятия|работодателя|поставщика|исполнителя|заказчика|получателя|контрагента|"
                             "страхователя)))");
        const QString ch = QStringLiteral("(?&c)");
        const QString desc = QStringLiteral("(?&d)");
        // The name in quotes, with one inner quoted name after a descriptor
        // («Коллекторское агентство «Альфа»»), the two closing quotes
        // written as one or as two. In straight quotes an inner name opens
        // after a blank, and no quote after a blank closes one.
        const QString guillemets = QStringLiteral("«(?!»)(?:") + desc + QStringLiteral(R"({0,60}[«„"“])") + ch
            + QStringLiteral(R"({1,80}[»“”"](?:)") + ch + QStringLiteral("{0,40}»|»?)|") + ch
            + QStringLiteral("{1,80}»)");
        const QString closes = QStringLiteral(R"((?<![ \t\x{a0}]))");
        const QString straight = QStringLiteral(R"(["“„](?:)") + desc + QStringLiteral(R"({0,60}(?<=[\s(])["“„«])") + ch
            + QStringLiteral("{1,80}") + closes + QStringLiteral(R"(["”“»](?:)") + ch + QStringLiteral("{0,40}")
            + closes + QStringLiteral(R"(["”“]|["”“]?)|)") + ch + QStringLiteral("{1,80}") + closes
            + QStringLiteral(R"(["”“»]))");
        // A plain text's quotes: single ones, and guillemets typed as two
        // angle brackets («ООО 'Ромашка'», «ООО <<Ромашка>>»), either with
        // one line break at most.
        const QString typed = QStringLiteral(R"('(?![ \t\x{a0}])[^'«»"“”„<>\r\n]{1,80}+(?:\r?\n[^'«»"“”„<>\r\n]{1,80}+)?)"
                                             R"((?<![ \t\x{a0}])'(?![\wА-Яа-яЁё])|<<(?!>)[^«»<>\r\n]{1,80}+)"
                                             R"((?:\r?\n[^«»<>\r\n]{1,80}+)?>>)");
        // A firm's short Latin name as the sender of a message: «с номера
        // "Dolg-Stop"», «отправитель «FinCollect»».
        const QString sender = QStringLiteral(
            R"((?i:с(?:[ \t\x{a0}]+короткого)?[ \t\x{a0}]+номера|отправител\w{0,3}|от[ \t\x{a0}]+имени))"
            R"([ \t\x{a0}]{0,3}:?[ \t\x{a0}]{0,3}\K["«“„](?=[A-Za-z0-9\-.&]{2,20}["»”“]))"
            R"([A-Za-z][A-Za-z0-9]*+(?:[\-.&][A-Za-z0-9]++)*+["»”“])");
        // A match begins with a form's capital, or with the first two small
        // letters of a form or of a sender's words (four for the older forms,
        // whose first two open many common words), tried at a word's start
        // only: the matcher's own start-up search cannot tell Cyrillic
        // letters apart.
        return compile_pattern(
            QStringLiteral(R"((?<![0-9A-Za-zА-Яа-яЁё])(?=[ОПЗНАТГМФСЖКЧУИБР]|об|от|ак|ав|пу|не|за|то|са|ас|с[ \t\x{a0}]|реги|межр|межд|мест|горо|унит|госу|муни|феде|сель|рыбо|прои|науч|инди|мал[оы]|част|огор|колл|адво|благ|фонд|союз|кред|потр|жили|гара|микр|наим|полн|сокр|фирм)(?:(?:(?:)")
            + long_form + u')' + kind_of_business + u'|' + short_form + u')' + h + QStringLiteral(R"(*+(?:\r?\n)") + h + QStringLiteral("*+)?(?:")
            + guillemets + u'|' + straight + u'|' + typed + QStringLiteral(")|") + sender + u')' + chars);
    }();
    return re;
}

std::vector<util::RegexMatch> org_matches(const QString& text)
{
    // Where the pattern's opening test may pass and a form may follow: a
    // short form's two capitals, or in any letter case the first letters
    // of a form written out or of a sender's words, as that test lists them
    // in small letters. Anything else is turned away here, not by a try of
    // the pattern at every word.
    static constexpr std::u16string_view kOpenings[] = { u"об", u"от", u"ак", u"ав", u"пу", u"не", u"за", u"то", u"са",
        u"ас", u"с ", u"с\t", u"с\u00a0", u"реги", u"межр", u"межд", u"мест", u"горо", u"унит", u"госу", u"муни",
        u"феде", u"сель", u"рыбо", u"прои", u"науч", u"инди", u"мало", u"малы", u"част", u"огор", u"колл", u"адво",
        u"благ", u"фонд", u"союз", u"кред", u"потр", u"жили", u"гара", u"микр", u"наим", u"полн", u"сокр", u"фирм" };
    static constexpr std::u16string_view kCapitals = u"ОПЗНАТГМФСЖКЧУИБР";
    const auto small = [](char16_t c) { return util::plain_lower(c); };
    const auto capital = [](char16_t c) { return (c >= u'А' && c <= u'Я') || c == u'Ё'; };
    // The openings by their first letter, «а» to «я».
    static const std::array<std::vector<std::u16string_view>, 32> by_letter = [] {
        std::array<std::vector<std::u16string_view>, 32> out;
        for (const std::u16string_view w : kOpenings)
            out[static_cast<std::size_t>(w.front() - u'а')].push_back(w);
        return out;
    }();
    const auto* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    const auto may_open = [&](qsizetype i) {
        const char16_t c = p[i];
        if (capital(c)) {
            if (kCapitals.find(c) == std::u16string_view::npos)
                return false;
            if (i + 1 < n && capital(p[i + 1]))
                return true;
        } else if (c < u'а' || c > u'я') {
            return false;
        }
        for (const std::u16string_view w : by_letter[static_cast<std::size_t>(small(c) - u'а')]) {
            if (n - i < static_cast<qsizetype>(w.size()))
                continue;
            std::size_t k = 1;
            while (k < w.size() && small(p[i + static_cast<qsizetype>(k)]) == w[k])
                ++k;
            if (k == w.size())
                return true;
        }
        return false;
    };
    // A character of a word, as the pattern's look-behind reads it; the
    // Latin and Russian letters and the digits told here. A surrogate may be
    // half of a letter: the pattern tells, so a place after one is tried.
    // A form's underscores are no word: a name filled in over them opens
    // after them («__ООО «…»__»).
    const auto word_char = [&text, p](qsizetype i) {
        const char16_t c = p[i];
        if (c < 0x80)
            return (c >= u'0' && c <= u'9') || ((c | 0x20) >= u'a' && (c | 0x20) <= u'z');
        if ((c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451)
            return true;
        return !text.at(i).isSurrogate() && text.at(i).isLetterOrNumber();
    };
    // Each word's start is tried, then the rest of the word passed over:
    // no place inside a word opens a match.
    const Regex& re = org_re();
    std::vector<util::RegexMatch> out;
    for (qsizetype i = 0; i < n;) {
        if ((i == 0 || !word_char(i - 1)) && may_open(i))
            if (auto m = re.match_at(text, i)) {
                i = std::max(m->end(), i + 1);
                out.push_back(std::move(*m));
                continue;
            }
        const bool in_word = word_char(i);
        ++i;
        while (in_word && i < n && word_char(i))
            ++i;
    }
    return out;
}

qsizetype org_start(const QString& text, const util::RegexMatch& m)
{
    static const int bare = org_re().group_index(QStringLiteral("bare"));
    if (!m.matched(bare))
        return m.start();
    qsizetype k = m.end(bare);
    while (k < m.end() && !util::one_of(text.at(k), u"«\"“„'<"))
        ++k;
    return k;
}

bool org_is_firm(const QString& text, qsizetype start, qsizetype end)
{
    // «ПК «Гранд-Смета»» is a software package; a cooperative by «ПК» only
    // where a word of a cooperative or its membership stands near.
    if (!QStringView(text).mid(start, 3).startsWith(u"ПК") || (start + 2 < end && text.at(start + 2).isLetter()))
        return true;
    constexpr qsizetype kNear = 60;
    const qsizetype from = std::max<qsizetype>(0, start - kNear);
    const QString near = QStringView(text).mid(from, std::min(end + kNear, text.size()) - from).toString().toLower();
    return near.contains(u"кооператив") || near.contains(u"пайщик") || near.contains(u"паев") || near.contains(u"член");
}

void add_unquoted_orgs(const QString& text, std::size_t first, std::vector<Span>& out)
{
    // A district's name: «Лискинского района».
    const QString district
        = QStringLiteral(R"([ \t\x{a0}]++[А-ЯЁ][а-яё]{2,30}(?:ого|его|ой)[ \t\x{a0}]++(?:района|округа))");
    static const Regex named(QStringLiteral(R"((?<![\wА-Яа-яЁё])(?:[Аа]двокатск(?:ая|ой|ую|ою)[ \t\x{a0}]++)")
        + QStringLiteral(R"(консультаци(?:я|и|ю|ей|ею)(?:[ \t\x{a0}]++№[ \t\x{a0}]*+\d{1,4}+(?:)") + district
        + QStringLiteral(")?|") + district
        + QStringLiteral(R"()|[А-ЯЁ][а-яё]{2,30}(?:ая|ой|ую)[ \t\x{a0}]++(?:(?:первичн|профсоюзн|территориальн))")
        + QStringLiteral(R"([а-яё]{2,3}+[ \t\x{a0}]++){0,2}организаци(?:я|и|ю|ей|ею)[ \t\x{a0}]++[А-ЯЁ]{2,6}+))")
        + QStringLiteral(R"((?![\wА-Яа-яЁё\-]))"));
    // Each name holds one of these words as written: a text without them is not searched.
    static const WordSet named_words(words_of(u"консультаци района округа организаци"));
    if (named_words.any_in(text))
        for (const auto& m : named.find_all(text))
            out.push_back(Span { m.start(), m.end(), ORG, m.group(), QStringLiteral("regex:org") });
    // The short name a text defines in brackets right after the full one;
    // a legal form alone is none.
    static const Regex bracket(
        QStringLiteral(R"(\G[ \t\x{a0}]*+\([ \t\x{a0}]*+(?:далее[ \t\x{a0}]*+[-–—]?[ \t\x{a0}]*+)?\K)"
                       R"((?!(?:ООО|ОАО|ЗАО|ПАО|АО|НКО|АНО)[ \t\x{a0}]*+\)))"
                       R"([А-ЯЁ]{2,6}+(?:[ \t\x{a0}][А-ЯЁ]{2,6}+){0,2}(?=[ \t\x{a0}]*+\)))"));
    for (std::size_t k = first, n = out.size(); k < n; ++k) {
        const qsizetype end = out[k].end;
        if (end >= text.size() || QStringView(text).mid(end, 24).indexOf(u'(') < 0)
            continue;
        if (const auto m = bracket.match_at(text.mid(end, 40)))
            out.push_back(Span { end + m->start(), end + m->end(), ORG, m->group(), QStringLiteral("regex:org") });
    }
}

namespace {

// A role's or a desk's English title signs a letter as a name does («Best
// regards,⏎Team Lead», «Project Manager», «Support Team»): a word of an
// office among the words makes it no one's name.
bool latin_name_check(const QString& value, const QString&)
{
    static const QSet<QString> office {
        QStringLiteral("team"), QStringLiteral("lead"), QStringLiteral("leader"), QStringLiteral("manager"),
        QStringLiteral("developer"), QStringLiteral("engineer"), QStringLiteral("support"), QStringLiteral("service"),
        QStringLiteral("department"), QStringLiteral("director"), QStringLiteral("officer"), QStringLiteral("owner"),
        QStringLiteral("product"), QStringLiteral("project"), QStringLiteral("account"), QStringLiteral("sales"),
        QStringLiteral("legal"), QStringLiteral("customer"), QStringLiteral("desk"), QStringLiteral("senior"),
        QStringLiteral("junior"), QStringLiteral("chief"), QStringLiteral("head"), QStringLiteral("analyst"),
        QStringLiteral("specialist"), QStringLiteral("administrator"), QStringLiteral("assistant"),
        QStringLiteral("consultant"), QStringLiteral("coordinator"), QStringLiteral("executive"),
        QStringLiteral("designer"), QStringLiteral("architect"), QStringLiteral("marketing"), QStringLiteral("office"),
        QStringLiteral("staff"), QStringLiteral("admin"), QStringLiteral("helpdesk") };
    QString word;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value.at(i).isLetter()) {
            word += value.at(i).toLower();
            continue;
        }
        if (office.contains(word))
            return false;
        word.clear();
    }
    return true;
}

} // namespace

void add_name_detectors(DetectorTable& t)
{
    // 27: a name in Latin letters after its title («Mr. Smith», «Dr Anna
    // Berg») or under the closing words of a letter («Kind regards,⏎John
    // Smith»), quote marks of a reply before either.
    t.add(27, PERSON,
        QStringLiteral(
            R"((?:(?<![A-Za-z])(?:Mr|Mrs|Ms|Miss|Dr|Sir|Prof)\.?[ \t\x{a0}]+)"
            R"(|(?i:(?:kind|best|warm)\s+(?:regards|wishes)|regards|(?:yours\s+)?sincerely|yours\s+(?:faithfully|truly)|)"
            R"(many\s+thanks|thanks|cheers),?[ \t\x{a0}]*\r?\n(?:[ \t\x{a0}]*>)*[ \t\x{a0}]*)"
            // Under closing words a first name and a surname at least.
            R"((?=[A-Z][a-z]+(?:['\-][A-Z][a-z]+)*[ \t\x{a0}]+[A-Z])))"
            R"((?P<v>[A-Z](?:[a-z]+|'[A-Z][a-z]+)(?:['\-][A-Z][a-z]+)*)"
            // A title opens the next name: «Ms Jane Doe Mr John Smith» is two.
            R"((?:[ \t\x{a0}]+(?!(?:Mr|Mrs|Ms|Miss|Dr|Sir|Prof)(?![A-Za-z]))[A-Z](?:[a-z]+|'[A-Z][a-z]+)(?:['\-][A-Z][a-z]+)*){0,2}))"
            R"((?![A-Za-z]))"),
        false, latin_name_check);
    t.last().may_match = any_word({ u"mr", u"ms", u"dr", u"sir", u"prof", u"regards", u"wishes", u"sincerely",
        u"faithfully", u"truly", u"thanks", u"cheers" });
    // 49: a telegram's person, in capitals with no stops: a surname by its
    // ending and two initials without their dots («НОТАРИУСОМ ЮСУПОВОЙ Ш Р
    // ТЧК»), only in a text that writes «ТЧК» for its stops.
    t.add(49, PERSON,
        QStringLiteral(R"((?<![А-ЯЁа-яё\-])(?P<v>[А-ЯЁ]{3,30}+)"
                       R"((?<=ОВ|ЕВ|ЁВ|ИН|ЫН|ОВА|ЕВА|ЁВА|ИНА|ЫНА|ОВОЙ|ЕВОЙ|ИНОЙ|ОВУ|ЕВУ|ИНУ|ОВЫМ|ЕВЫМ|ИНЫМ|ОВЕ|ЕВЕ|)"
                       R"(ИНЕ|ОВОЙ|СКИЙ|ЦКИЙ|СКАЯ|ЦКАЯ|СКОЙ|ЦКОЙ|СКОМУ|СКОГО)(?:-[А-ЯЁ]{2,30}+)?)"
                       R"([ \t\x{a0}][А-ЯЁ][ \t\x{a0}][А-ЯЁ])(?![\wА-Яа-яЁё.\-]))"),
        false);
    t.last().may_match = any_word({ u"тчк" });
}

} // namespace verdolina::anon::detect
