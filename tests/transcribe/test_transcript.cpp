// Segments and transcripts: their dictionary forms, the plain text and the
// time and duration texts.
#include "transcribe/transcript.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::transcribe;
using Json = util::Json;

// The value is rounded to milliseconds first, and the plain form then cuts them off. So 12.9 stays
// at 12 seconds, but 59.9995 becomes 60000 ms and carries into the minute in both forms. Ties go
// to the even millisecond: 1.5 ms gives 2, 2.5 gives 2 and 1000.5 gives 1000. Null and negative
// times count as zero, and hours run past 99.
TEST(TimeTextTest, TimesRoundToMillisecondsHalfToEven)
{
    struct Case {
        std::optional<double> s;
        const char* plain;
        const char* srt;
    };
    for (const Case& c : {Case {std::nullopt, "00:00:00", "00:00:00,000"}, Case {0.0, "00:00:00", "00:00:00,000"},
             Case {-5.0, "00:00:00", "00:00:00,000"}, Case {3725.5, "01:02:05", "01:02:05,500"},
             Case {12.9, "00:00:12", "00:00:12,900"}, Case {59.9994, "00:00:59", "00:00:59,999"},
             Case {59.9995, "00:01:00", "00:01:00,000"}, Case {0.0015, "00:00:00", "00:00:00,002"},
             Case {0.0025, "00:00:00", "00:00:00,002"}, Case {1.0005, "00:00:01", "00:00:01,000"},
             Case {360000.0, "100:00:00", "100:00:00,000"}}) {
        EXPECT_EQ(fmt_time(c.s), QString::fromUtf8(c.plain)) << c.plain;
        EXPECT_EQ(fmt_time(c.s, true), QString::fromUtf8(c.srt)) << c.srt;
    }
}

// Minutes are rounded half to even and then raised to at least one: 90 s is 1.5 and gives 2, 150 s
// is 2.5 and also gives 2, 30 s is 0.5 and ends at 1. Rounding precedes the split into hours, so
// 3570 s (59.5) becomes a full hour. Null and zero give a dash.
TEST(TimeTextTest, Durations)
{
    struct Case {
        std::optional<double> s;
        const char* text;
    };
    for (const Case& c : {Case {std::nullopt, "—"}, Case {0.0, "—"}, Case {29, "1 мин"}, Case {30, "1 мин"},
             Case {89, "1 мин"}, Case {90, "2 мин"}, Case {150, "2 мин"}, Case {3569, "59 мин"},
             Case {3570, "1 ч 00 мин"}, Case {3630, "1 ч 00 мин"}, Case {3690, "1 ч 02 мин"},
             Case {86400, "24 ч 00 мин"}, Case {-600, "1 мин"}})
        EXPECT_EQ(fmt_duration(c.s), QString::fromUtf8(c.text)) << c.text;
}

TEST(TranscriptTest, DictionaryForms)
{
    Segment s {1.5, 2.0, "текст"};
    EXPECT_EQ(s.to_dict().dump(), R"({"start":1.5,"end":2.0,"text":"текст"})");
    s.speaker = QString();
    // A speaker that is set but empty is still written, yet reads back as unset, so this round
    // trip is not exact.
    EXPECT_TRUE(s.to_dict().contains("speaker"));
    EXPECT_FALSE(Segment::from_dict(s.to_dict()).speaker.has_value());
    const Segment e = Segment::from_dict(Json::object());
    EXPECT_EQ(e, (Segment {0.0, 0.0, ""}));
    // Reading is lenient: a number may arrive as text, and an empty list or string counts as an
    // absent field. Text that is no number throws.
    EXPECT_EQ(Segment::from_dict(Json {{"start", "12.5"}, {"feat", Json::array()}, {"role", ""}}), (Segment {12.5, 0.0, ""}));
    EXPECT_THROW(Segment::from_dict(Json {{"start", "абв"}}), std::invalid_argument);
    Segment full {1, 2, "a", "Спикер 1", "Судья", std::vector<double> {0.5, 1.0}};
    EXPECT_EQ(Segment::from_dict(full.to_dict()), full);

    const Transcript t {"запись.wav"};
    const Json d = t.to_dict();
    // Compares the keys as a sequence, so their order in the dictionary is fixed too.
    EXPECT_EQ(std::vector<std::string>({"source", "duration", "language", "preset", "created_at", "segments"}),
        [&] {
            std::vector<std::string> keys;
            for (auto it = d.begin(); it != d.end(); ++it)
                keys.push_back(it.key());
            return keys;
        }());
    EXPECT_TRUE(d["duration"].is_null());
    EXPECT_EQ(d["language"], "ru");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00$"))
                    .match(t.created_at)
                    .hasMatch());
    // An empty language falls back to "ru" and an absent creation time is filled in, while an
    // empty preset stays empty.
    const Transcript back = Transcript::from_dict(Json {{"language", ""}, {"duration", 12.25}, {"preset", ""}});
    EXPECT_EQ(back.language, "ru");
    EXPECT_EQ(back.duration, 12.25);
    EXPECT_EQ(back.preset, QString());
    EXPECT_FALSE(back.created_at.isEmpty());
    EXPECT_THROW(Transcript::from_dict(Json {{"segments", Json::array({1})}}), std::invalid_argument);
}

TEST(TranscriptTest, SpeakersAndPlainText)
{
    Transcript t {"x"};
    t.segments = {Segment {5.2, 6, "Слушается дело.", std::nullopt, "Судья"},
        Segment {12.0, 13, "Стороны явились?", "Спикер 2", "Судья"}, Segment {15.7, 16, "Да.", std::nullopt, "Истец"},
        Segment {20.0, 21, "Шум в зале."}, Segment {25.0, 26, "Поддерживаю иск.", "Спикер 1", "Истец"},
        Segment {26.0, 27, "", "Спикер 2"}};
    // Names are listed once, in order of first appearance and not sorted.
    EXPECT_EQ(t.speakers(), (QStringList {"Спикер 2", "Спикер 1"}));
    EXPECT_EQ(t.roles(), (QStringList {"Судья", "Истец"}));
    // The role is preferred to the speaker, and a label equal to that of the line before is left
    // out, as at 12 seconds. A segment without a label breaks the run, so "Истец" is printed again
    // at 25. An empty text leaves no space after the colon.
    EXPECT_EQ(t.plain_text(), QStringLiteral("[00:00:05] Судья: Слушается дело.\n[00:00:12] Стороны явились?\n"
                                             "[00:00:15] Истец: Да.\n[00:00:20] Шум в зале.\n"
                                             "[00:00:25] Истец: Поддерживаю иск.\n[00:00:26] Спикер 2:"));
    EXPECT_EQ(t.plain_text(false, false).split(u'\n').front(), QStringLiteral("Слушается дело."));
    EXPECT_EQ(Transcript {"x"}.plain_text(), QString());
}
