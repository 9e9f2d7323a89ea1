#pragma once
// The choice among overlapping findings, and the filters that keep procedural
// role words and public bodies in clear.
//
// API:
// - resolve_overlaps(spans): the spans of all finders reduced to pairwise
//   non-overlapping ones, ordered by start. Precedence by source: "manual"
//   first, then the regex detectors by index ("regex:0" .. "regex:22"), then
//   "regex:org", "regex:addr", "regex:case", "known", "rule", and last
//   everything else ("ner"); within one rank the longer span wins, then the
//   one earlier in the input. Spans that only touch are both kept.
// - is_generic(text): the text is one bare role word ("Истец,", "суд."),
//   which named-entity recognition must not report as a person or body.
// - is_public_body(text): the text names a court, state body, code or law,
//   or is a short upper-case abbreviation without quotes ("ГК РФ", "ФНС").
// - acts_as_public_body(text, start, end): the organisation written at
//   [start, end) of `text` is a bank (its name holds the word, or follows
//   the word «банк», also at the end of the line above) or a payment system
//   (Visa, Mastercard, МИР), wherever it is named, or a company everyone
//   knows (names_widely_known_company) by its name alone, without a legal
//   form, or a bank's own unit by
//   its quoted name («ипотечного центра «…»», «дополнительного офиса «…»»,
//   «филиала «…»») with a bank named within 400 characters before, or its
//   office by the office's short form («ОО «Самарский»») with a bank named
//   so or in the text's first 300 characters, or a credit institution whose
//   BIK and correspondent account follow its name; or it
//   is a state or municipal institution of health care, education or social care (by its
//   form, also written before its quoted name: «ГБУЗ НСО «ГНОКБ»», «ГБУЗ⏎«…»»)
//   and nothing marks it as a party (a role word before it, «между» in its
//   clause, «именуемое» after it).
// - public_body_contacts(text, spans): by span, whether it is an address,
//   telephone, e-mail or site, or a code of a letterhead (an INN of ten
//   digits, a KPP, an OGRN of thirteen, an OKPO of eight), of a court or
//   another public body (a bank too) named just before it, or before the
//   contacts it follows: after a bracket, a comma or a colon («Ленинский
//   районный суд г. Перми (614990, …)», «ОМВД России по району Митино:
//   125430, …»), after a label («в помещении суда по адресу:», «тел.
//   помощника судьи», «Адрес регистрирующего органа |»), or on the lines
//   under a body's heading, a bracket inside its name passed over; or an
//   address that opens its line right under the name of the body's
//   official a letter is addressed to, a blank line between or none
//   («Судье … суда⏎г. Самары⏎Козловой Е.В.⏎⏎443001, …»); or the
//   same contact written again elsewhere; or a telephone or e-mail on the
//   executor's lines («Исп. …») of a letter whose heading names a body; or
//   a contact under a label that opens its line with a role the text
//   defines as a bank («Банк ВТБ (ПАО), именуемый «Кредитор»» … «Кредитор:
//   8 800 …»); or a telephone with a body's name in a bracket right after
//   it («(ОП № 5)», «(ОМВД …)») and no person there, or after «для
//   справок» in a letter whose heading names a body or with a department
//   in a bracket after it («(отдел учёта)»); or an official's office
//   phone after his position in a department and his name («Специалист
//   отдела … Дзюба Н.С., тел. …») where the paragraph names a body before
//   it. A body's code in brackets («(код 2310)») and a room («каб. 305»)
//   are passed over between its name and its contacts. A
//   party's contacts (a role word or a person's residence in the phrase, a
//   person or a firm between the body's name and the contact) are none. The
//   test reads back only where a body's word stands within 400 characters,
//   each contact at most eight hops over the contacts before it.
// - event_place(text, start, end): the address at [start, end) is the
//   place of an event, not anyone's address: a paid parking's (named in its
//   clause before it, or its zone after it), an offence's named so
//   («место совершения правонарушения»), or a driver's offence at a time of
//   day («в 01 час 40 минут по адресу: …, водитель …»), or a person's act
//   there at a time of day («в 21 час 40 мин. на ул. …, д. 43 Нуриев Т.А.
//   управлял …»: «на» or «по адресу» before the place, a surname with
//   initials or a full name and «управлял», «совершил», «находился» after
//   it, within 100 characters); or a place a label calls a meeting's
//   («место сбора: …»), a protocol's place of making («(место
//   составления)» under it), an ATM's, or the line of the place where a
//   paper was made, its date after it; never with a word of
//   a residence or of a firm's seat in that clause.
// Pure and safe to call from any thread.
#include "anon/detectors.h"

#include <QSet>
#include <QString>
#include <vector>

namespace verdolina::anon {

std::vector<Span> resolve_overlaps(const std::vector<Span>& spans);
// The same, taking the kept spans from `spans` instead of copying them.
std::vector<Span> resolve_overlaps(std::vector<Span>&& spans);
// The places, by start, of those of `chosen` that outrank every value met
// again ("known"): resolve_overlaps over `chosen` and known values keeps each
// of them, and so drops any known value that meets one. Empty when two of
// them overlap, as no choice leaves them.
std::vector<std::pair<qsizetype, qsizetype>> outranking_known(const std::vector<Span>& chosen);

bool is_generic(const QString& text);
bool is_public_body(const QString& text);
bool acts_as_public_body(const QString& text, qsizetype start, qsizetype end);
// A company everyone knows by `name` (its name without its legal form and
// quotes, in any letter case): a telecom, a large service of the internet, a
// carrier, a fuel or power company, a federal chain of shops or a delivery
// service («Авито», «Яндекс Еда», «Ростелеком»).
bool names_widely_known_company(const QString& name);
std::vector<char> public_body_contacts(const QString& text, const std::vector<Span>& spans);
bool event_place(const QString& text, qsizetype start, qsizetype end);
// Whether the address at [start, end) names a flat or a room: someone's
// home, read 200 characters at most.
bool names_a_flat(const QString& text, qsizetype start, qsizetype end);

// The 40 lower-case role words of is_generic.
const QSet<QString>& GENERIC_WORDS();

} // namespace verdolina::anon
