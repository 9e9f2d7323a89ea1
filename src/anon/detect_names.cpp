// Names found by their shape: Latin names after a title or under a letter's
// closing words, organisations with a legal form and a quoted name.
#include "anon/detect_common.h"

namespace verdolina::anon::detect {

const Regex& org_re()
{
    static const Regex re
        = compile_pattern(QStringLiteral(R"((?=[ОПЗНАТГМФСЖК])(?<![\wА-Яа-яЁё])(?:)"
                                         "(?:Общество с ограниченной ответственностью|Публичное акционерное общество|"
                                         "Закрытое акционерное общество|Открытое акционерное общество|"
                                         "Непубличное акционерное общество|Акционерное общество|"
                                         "Автономная некоммерческая организация|Товарищество собственников жилья)"
                                         "|(?:ООО|ОАО|ЗАО|ПАО|НАО|АО|НКО|АНО|ГУП|МУП|ФГУП|ТСЖ|СНТ|ЖСК|КФХ|ТОО)"
                                         // A kind of business named after the form: «ООО ПКО «…»», «ООО МФК «…»».
                                         R"()(?:[ \t\u00a0]+(?:ПКО|МФК|МКК|МФО|КПК|СЗ|УК|ЧОП|ЧОО|НПФ|КБ|СК|ИК))?)"
                                         R"([ \t\u00a0]*[«"“„][^«»"“”„\n]{1,80}[»"”“])"));
    return re;
}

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
            R"((?:[ \t\x{a0}]+[A-Z](?:[a-z]+|'[A-Z][a-z]+)(?:['\-][A-Z][a-z]+)*){0,2}))"
            R"((?![A-Za-z]))"),
        false);
    t.last().may_match = any_word({ u"mr", u"ms", u"dr", u"sir", u"prof", u"regards", u"wishes", u"sincerely",
        u"faithfully", u"truly", u"thanks", u"cheers" });
}

} // namespace verdolina::anon::detect
