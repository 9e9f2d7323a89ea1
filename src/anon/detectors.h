#pragma once
// Personal data and requisites found by regular expressions.
//
// API:
// - Span: one finding, a half-open range [start, end) of QString offsets into
//   the scanned text, its category label (below), the found text and the
//   finder that produced it (`source`: "regex:<index>", "regex:org",
//   "regex:addr", "regex:case", "manual", "known", "rule", "ner"). Every
//   finder of the system reports Span records; resolve_overlaps (spans.h)
//   chooses among them.
// - find_regex_spans(text, hide_case_numbers): every candidate of the 23
//   detectors, then organisations with a legal form and a quoted name, postal
//   addresses and (only when asked) court case numbers. Candidates may
//   overlap and repeat; nothing is resolved here. Bare numbers with a check
//   digit are reported only when it is right; numbers right after their label
//   are reported without a check. Any text is accepted, ill-formed UTF-16
//   included. Raises util::RegexError when a pattern hits a matching limit:
//   detection fails closed, it never silently finds nothing.
// - The category labels, BLOCKING_CATEGORIES (findings that block a send when
//   left unmasked) and QUOTED_NAME_RE() (a quoted name, the name as group 1).
// All of it is pure and safe to call from any thread; patterns are compiled
// once per process.
#include "util/regex.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace verdolina::anon {

// Category labels: the names of placeholders and of the case dictionary.
inline const QString PERSON = QStringLiteral("ФИО");
inline const QString ORG = QStringLiteral("ОРГ");
inline const QString INN = QStringLiteral("ИНН");
inline const QString OGRN = QStringLiteral("ОГРН");
inline const QString KPP = QStringLiteral("КПП");
inline const QString OKPO = QStringLiteral("ОКПО");
inline const QString SNILS = QStringLiteral("СНИЛС");
inline const QString PASSPORT = QStringLiteral("ПАСПОРТ");
inline const QString DIVISION = QStringLiteral("ПОДРАЗДЕЛЕНИЕ");
inline const QString DRIVER = QStringLiteral("ВУ");
inline const QString PHONE = QStringLiteral("ТЕЛ");
inline const QString EMAIL = QStringLiteral("EMAIL");
inline const QString SITE = QStringLiteral("САЙТ");
inline const QString ADDRESS = QStringLiteral("АДРЕС");
inline const QString ACCOUNT = QStringLiteral("СЧЁТ");
inline const QString BIK = QStringLiteral("БИК");
inline const QString CARD = QStringLiteral("КАРТА");
inline const QString BIRTHDATE = QStringLiteral("ДР");
inline const QString CADASTRE = QStringLiteral("КАДАСТР");
inline const QString PLATE = QStringLiteral("ГОСНОМЕР");
inline const QString VIN = QStringLiteral("VIN");
inline const QString CASE_NO = QStringLiteral("ДЕЛО");
inline const QString MANUAL = QStringLiteral("ДАННЫЕ");

// Unmasked findings of these categories in outgoing text block the send.
inline const QSet<QString> BLOCKING_CATEGORIES { INN, PASSPORT, PHONE };

struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    QString category;
    QString value;
    QString source = QStringLiteral("regex");

    // Strict on both sides: spans that only touch do not overlap.
    bool overlaps(const Span& other) const { return start < other.end && other.start < end; }
    friend bool operator==(const Span&, const Span&) = default;
};

size_t qHash(const Span& span, size_t seed = 0) noexcept;

std::vector<Span> find_regex_spans(const QString& text, bool hide_case_numbers = false);

// A text with the words a line end breaks put together again, as the text
// layers of PDFs and scans give them: a soft hyphen (U+00AD) goes; a hyphen
// at a line's end goes with the break when a lower-case letter continues the
// word («Кузне-⏎цовой»), and only the break goes when a capital follows, so
// a double surname keeps its hyphen («Иванова-⏎Петрова»). `at[i]` is the
// place in the original of the joined text's character i, `at[size]` the
// original's size. Empty when there is nothing to join.
struct JoinedText {
    QString text;
    std::vector<qsizetype> at;

    // The original range of the joined range [start, end).
    std::pair<qsizetype, qsizetype> original(qsizetype start, qsizetype end) const
    {
        return {at[static_cast<std::size_t>(start)],
                end > start ? at[static_cast<std::size_t>(end - 1)] + 1 : at[static_cast<std::size_t>(start)]};
    }
    // The joined place of an original one (the first character at or after it).
    qsizetype joined(qsizetype original) const;
};
std::optional<JoinedText> join_broken_words(const QString& text);
// The width a text layer cut every line at whatever fell there (a register
// printed so), or 0.
qsizetype fixed_width(const QString& text);

// «Name», "Name", “Name”, „Name“ on one line, 1 to 80 characters; group 1 is the name.
const util::Regex& QUOTED_NAME_RE();

// The official web sites that stay in clear, as lower-case domains; a found
// address is left alone when its host is one of them or a subdomain of one.
const QStringList& site_allow_list();

// Whether a lower-case host lies under the state's domains a court's or a
// public body's mailbox has («ryazan.gov.ru», «sudrf.ru»).
bool on_state_domain(QStringView host);

} // namespace verdolina::anon

template<> struct std::hash<verdolina::anon::Span> {
    size_t operator()(const verdolina::anon::Span& s) const noexcept { return verdolina::anon::qHash(s); }
};
