/*
 * Turns segments and whole transcripts into JSON objects and back, and renders them as text.
 * Reading asks empty_value first, and a key it does not call empty is known to exist, so the at()
 * calls that follow find it. The value then goes to to_double or to_text, which accept more JSON
 * types than to_dict writes. Transcript converts its segments one by one through Segment, so one
 * bad number fails the whole load. plain_text takes names from who() and stamps from fmt_time.
 */
#include "transcribe/transcript.h"

#include "util/text.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace verdolina::transcribe {

namespace {

// Empty as the stored forms mean it: missing, null, false, zero, "", [], {}.
bool empty_value(const util::Json& d, const char* key)
{
    const auto it = d.find(key);
    if (it == d.end() || it->is_null())
        return true;
    if (it->is_boolean())
        return !it->get<bool>();
    if (it->is_number())
        return it->get<double>() == 0.0;
    if (it->is_string())
        return it->get_ref<const std::string&>().empty();
    if (it->is_array() || it->is_object())
        return it->empty();
    return false;
}

double to_double(const util::Json& v)
{
    if (v.is_number())
        return v.get<double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1.0 : 0.0;
    // Numbers stored as text are accepted with spaces around them: " 1.5 " gives 1.5, while "abc"
    // throws.
    if (v.is_string()) {
        bool ok = false;
        const double x = util::strip(QString::fromStdString(v.get<std::string>())).toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("could not convert string to float: " + v.get<std::string>());
        return x;
    }
    throw std::invalid_argument("not a number: " + v.dump());
}

QString to_text(const util::Json& v)
{
    // A value that is not a string is kept as its JSON form, so a speaker stored as the number 2
    // becomes "2".
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump());
}

util::Json text_or_null(const std::optional<QString>& s)
{
    return s ? util::Json(s->toStdString()) : util::Json(nullptr);
}

QString pad(long long v, int width)
{
    // The width is a minimum: 7 at width 2 gives "07", and 123 stays "123".
    return QStringLiteral("%1").arg(v, width, 10, QChar(u'0'));
}

} // namespace

QString Segment::who() const
{
    if (role && !role->isEmpty())
        return *role;
    if (speaker && !speaker->isEmpty())
        return *speaker;
    return {};
}

util::Json Segment::to_dict() const
{
    util::Json d = util::Json::object();
    d["start"] = start;
    d["end"] = end;
    d["text"] = text.toStdString();
    // Unset optional fields leave their key out, whereas Transcript writes null for an unset
    // duration or preset. A speaker or role set to "" is written, but comes back unset because
    // from_dict takes "" as missing.
    if (speaker)
        d["speaker"] = speaker->toStdString();
    if (role)
        d["role"] = role->toStdString();
    if (feat)
        d["feat"] = *feat;
    return d;
}

Segment Segment::from_dict(const util::Json& d)
{
    Segment s;
    s.start = empty_value(d, "start") ? 0.0 : to_double(d.at("start"));
    s.end = empty_value(d, "end") ? 0.0 : to_double(d.at("end"));
    s.text = empty_value(d, "text") ? QString() : to_text(d.at("text"));
    if (!empty_value(d, "speaker"))
        s.speaker = to_text(d.at("speaker"));
    if (!empty_value(d, "role"))
        s.role = to_text(d.at("role"));
    // A feat that is not an array is ignored, but an entry that to_double cannot read throws.
    if (!empty_value(d, "feat") && d.at("feat").is_array()) {
        std::vector<double> f;
        for (const auto& x : d.at("feat"))
            f.push_back(to_double(x));
        s.feat = std::move(f);
    }
    return s;
}

QString created_now()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("+00:00");
}

util::Json Transcript::to_dict() const
{
    util::Json d = util::Json::object();
    d["source"] = source.toStdString();
    d["duration"] = duration ? util::Json(*duration) : util::Json(nullptr);
    d["language"] = language.toStdString();
    d["preset"] = text_or_null(preset);
    d["created_at"] = created_at.toStdString();
    util::Json segs = util::Json::array();
    for (const auto& s : segments)
        segs.push_back(s.to_dict());
    d["segments"] = std::move(segs);
    return d;
}

Transcript Transcript::from_dict(const util::Json& d)
{
    Transcript t;
    t.source = empty_value(d, "source") ? QString() : to_text(d.at("source"));
    if (!empty_value(d, "segments")) {
        for (const auto& s : d.at("segments")) {
            if (!s.is_object())
                throw std::invalid_argument("segment is not an object");
            t.segments.push_back(Segment::from_dict(s));
        }
    }
    // Duration and preset are tested for null alone, so a stored duration of 0 stays 0.0 instead
    // of becoming unset.
    if (auto it = d.find("duration"); it != d.end() && !it->is_null())
        t.duration = to_double(*it);
    if (!empty_value(d, "language"))
        t.language = to_text(d.at("language"));
    if (auto it = d.find("preset"); it != d.end() && !it->is_null())
        t.preset = to_text(*it);
    // Without a stored value the field keeps its initialiser, which is the time of this load.
    if (!empty_value(d, "created_at"))
        t.created_at = to_text(d.at("created_at"));
    return t;
}

namespace {

// Each distinct non-empty value of one field, in order of first appearance.
QStringList distinct(const std::vector<Segment>& segments, std::optional<QString> Segment::*field)
{
    QStringList out;
    for (const auto& s : segments)
        if (const auto& v = s.*field; v && !v->isEmpty() && !out.contains(*v))
            out.push_back(*v);
    return out;
}

} // namespace

QStringList Transcript::speakers() const { return distinct(segments, &Segment::speaker); }

QStringList Transcript::roles() const { return distinct(segments, &Segment::role); }

QString Transcript::plain_text(bool times, bool who) const
{
    QStringList lines;
    std::optional<QString> prev;
    for (const auto& s : segments) {
        QStringList head;
        if (times)
            head << u'[' + fmt_time(s.start) + u']';
        const QString w = s.who();
        // A name is printed when it differs from that of the segment before. A nameless segment
        // sets prev to "", so the order A, A, none, A prints the name on the first and the last
        // line.
        if (who && !w.isEmpty() && (!prev || *prev != w))
            head << w + u':';
        prev = who ? std::optional<QString>(w) : std::nullopt;
        head << s.text;
        lines << util::strip(head.join(u' '));
    }
    return lines.join(u'\n');
}

QString fmt_time(std::optional<double> seconds, bool srt)
{
    const double s = std::max(0.0, seconds.value_or(0.0));
    // Rounding to whole milliseconds comes before the split, so a carry reaches every unit:
    // 59.9996 s is 60000 ms and gives 00:01:00, not 60 in the seconds place. Without srt the
    // milliseconds are cut off: 1.9 s gives 00:00:01.
    const auto ms = static_cast<long long>(util::round_half_even(s * 1000.0));
    const long long h = ms / 3600000;
    const long long m = (ms % 3600000) / 60000;
    const long long sec = (ms % 60000) / 1000;
    QString out = pad(h, 2) + u':' + pad(m, 2) + u':' + pad(sec, 2);
    if (srt)
        out += u',' + pad(ms % 1000, 3);
    return out;
}

QString fmt_duration(std::optional<double> seconds)
{
    if (!seconds || *seconds == 0.0)
        return QStringLiteral("—");
    // Minutes are rounded before the choice of form: 3599 s rounds to 60 and gives "1 ч 00 мин". A
    // recording of 20 s rounds to 0 and is raised to "1 мин".
    const auto minutes = static_cast<long long>(util::round_half_even(*seconds / 60.0));
    if (minutes < 60)
        return QString::number(std::max(1LL, minutes)) + QStringLiteral(" мин");
    return QString::number(minutes / 60) + QStringLiteral(" ч ") + pad(minutes % 60, 2) + QStringLiteral(" мин");
}

} // namespace verdolina::transcribe
