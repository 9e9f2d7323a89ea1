/*
 * Exercises the program's resources and libraries on made-up data: catalogue, icons and calendar,
 * the encrypted database, the anonymiser, and the PDF, HEIC and DOCX code. The file-based checks
 * write a sample into the temporary folder under a name of their own, read it back and compare, so
 * no check needs another to run first. Where a check has a variant ending in _in or _with, that
 * variant does the work on replaceable inputs, and the short function calls it with the program's
 * own. Success returns a one-line summary; failure throws.
 */
#include "selftest/checks.h"

#include "anon/anon_store.h"
#include "anon/ner.h"
#include "catalog/catalog.h"
#include "catalog/manager.h"
#include "config/version.h"
#include "deadlines/calendar.h"
#include "docx/document.h"
#include "pages/heif_library.h"
#include "pages/images.h"
#include "pages/pdf.h"
#include "platform/crypto.h"
#include "selftest/pdf_make.h"
#include "storage/errors.h"
#include "util/json.h"
#include "util/path.h"
#include "util/russian.h"

#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <stdexcept>

namespace verdolina::selftest {

// Must contain SURNAME, INN, PASSPORT_NUMBER and COMPANY letter for letter: check_anon_with
// searches the result for those constants, and one that never stood in the phrase would count as
// hidden. The passport constant is only the six digits after the series.
const QString PHRASE = QStringLiteral(
    "Истец Кузнецов Игорь Петрович, паспорт 4510 123456, ИНН 772514630801, тел. +7 912 345-67-89, "
    "заключил договор поставки с ООО «Сигма-Строй». Решением Арбитражного суда города Москвы по делу "
    "№ А40-12345/2024 иск удовлетворён.");
const QString RECOGNITION_SAMPLE = QStringLiteral("Кузнецов Игорь Петрович работает в ООО «Сигма-Строй» в Москве.");

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

// QFile accepts both disk paths and ":/" resource paths, so one reader serves the built-in and the
// substituted catalogue. Any failure to open carries the same error code,
// no_such_file_or_directory.
QByteArray read_whole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::filesystem::filesystem_error("cannot read " + path.toStdString(),
            std::make_error_code(std::errc::no_such_file_or_directory));
    return f.readAll();
}

// heif_error to the check's failure; libheif's text is English, so it only
// follows the Russian words.
void heif_ok(const heif_error& e)
{
    // A null message becomes empty text, so the failure can still be built.
    if (e.code != heif_error_Ok)
        fail(QStringLiteral("HEIF не записан: ") + QString::fromUtf8(e.message ? e.message : ""));
}

} // namespace

// The conversion goes by the string's length, so zero bytes inside the key are kept.
QByteArray random_key() { return QByteArray::fromStdString(platform::random_bytes(32)); }

// Checks the catalogue, then the icons, then the calendar, and stops at the first failure.
QString check_resources_in(const ResourcePlaces& places)
{
    const QString path = places.catalog.isEmpty() ? catalog::BUILTIN_PATH : places.catalog;
    const util::Json data = util::parse(read_whole(path));
    // The raw JSON is validated before a catalogue is built from it, so defects are reported as a
    // list.
    const QStringList errors = catalog::validate(data);
    if (!errors.isEmpty()) {
        QStringList shown;
        // Quotes at most three errors: with five found, the first three are shown.
        for (int i = 0; i < errors.size() && i < 3; ++i)
            shown << QStringLiteral("'") + errors[i] + QStringLiteral("'");
        fail(QStringLiteral("встроенный каталог не прошёл проверку: [") + shown.join(QStringLiteral(", "))
            + QStringLiteral("]"));
    }
    // The default case goes through load_builtin(), the program's own loader; a substituted file
    // is built from the data already validated above.
    const catalog::CatalogPtr cat = places.catalog.isEmpty() ? catalog::load_builtin() : catalog::parse(data);
    const auto types = cat->type_count();
    // The bound is inclusive: 88 types pass and 87 fail.
    if (types < std::size_t(MIN_CATALOG_TYPES))
        fail(QStringLiteral("в каталоге %1 документов (ожидалось ≥ %2)")
                 .arg(util::counted(
                     std::int64_t(types), QStringLiteral("тип"), QStringLiteral("типа"), QStringLiteral("типов")))
                 .arg(MIN_CATALOG_TYPES));
    // Adds the slash only when it is missing, since the file names are appended directly.
    const QString icons = places.icons.endsWith(QLatin1Char('/')) ? places.icons : places.icons + QLatin1Char('/');
    if (!QFileInfo(icons + QStringLiteral("arrow-down.svg")).isFile()
        || !QFileInfo(icons + QStringLiteral("arrow-up.svg")).isFile())
        fail(QStringLiteral("нет ресурсов интерфейса"));
    const auto calendar = places.calendar.isEmpty()
        ? deadlines::ProdCalendar::load(std::nullopt)
        : deadlines::ProdCalendar::load(std::nullopt, places.calendar);
    // Three calendar years are enough; two fail.
    if (calendar.years.size() < 3)
        fail(QStringLiteral("нет производственного календаря"));
    // The two-argument arg() fills %1 and %2 in one pass, leaving %3 and %4 for the calls after
    // it.
    return QStringLiteral("версия %1, каталог v%2: %3, %4; ресурсы UI на месте")
        .arg(QString::fromUtf8(verdolina::kVersion), cat->version)
        .arg(util::counted(
            std::int64_t(cat->kinds.size()), QStringLiteral("вид"), QStringLiteral("вида"), QStringLiteral("видов")))
        .arg(
            util::counted(std::int64_t(types), QStringLiteral("тип"), QStringLiteral("типа"), QStringLiteral("типов")));
}

QString _check_resources(const fs::path&) { return check_resources_in({}); }

// Opens the same file three times: to write a setting, to read it back with the same key, and to
// be refused with another key. Each successful open is closed before the next step, so the value
// read back comes from the file and the raw header is read with no connection open.
QString check_sqlcipher_with(const fs::path& tmp, const Opener& open)
{
    if (!storage::HAS_SQLCIPHER)
        fail(QStringLiteral("SQLCipher не загружен"));
    const fs::path file = tmp / "selftest.db";
    const QByteArray key = random_key();
    {
        auto db = open(file, key);
        db->set_setting(QStringLiteral("selftest"), util::Json { { "ok", 1 } });
        db->close();
    }
    {
        auto db = open(file, key);
        // The value is fetched before close() and compared after it, so a mismatch also leaves the
        // database closed.
        const util::Json back = db->get_setting(QStringLiteral("selftest"));
        db->close();
        if (back != util::Json { { "ok", 1 } })
            throw AssertionError();
    }
    bool refused = false;
    try {
        auto db = open(file, random_key());
        db->close();
    } catch (const storage::DatabaseLockedError&) {
        // Only DatabaseLockedError counts as the refusal; other exceptions propagate unchanged.
        refused = true;
    }
    if (!refused)
        fail(QStringLiteral("БД открылась с неверным ключом"));
    char head[16] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    // An unencrypted SQLite file starts with this text within its first 16 bytes. The view is cut
    // to gcount(), the number of bytes actually read.
    if (std::string_view(head, std::size_t(in.gcount())).find("SQLite format 3") != std::string_view::npos)
        throw AssertionError(QStringLiteral("файл БД не зашифрован"));
    return QStringLiteral("зашифрованная БД создана, неверный ключ отклонён");
}

QString _check_sqlcipher(const fs::path& tmp)
{
    return check_sqlcipher_with(tmp, [](const fs::path& path, const QByteArray& key) {
        return storage::open_database(path, key);
    });
}

// Probes the recogniser alone first, so a model that finds no person is reported as such and not
// as a masking failure. The whole anonymiser then runs on the longer phrase.
QString check_anon_with(const anon::NerFunc& ner)
{
    const auto spans = ner ? ner(RECOGNITION_SAMPLE) : anon::extract(RECOGNITION_SAMPLE);
    // An empty result fails here as well, because none_of is true for an empty range.
    if (std::none_of(spans.begin(), spans.end(), [](const anon::NerSpan& s) { return s.type == QLatin1String("PER"); })) {
        QStringList found;
        for (const auto& s : spans)
            found << QStringLiteral("(%1, %2, '%3', '%4')").arg(s.start).arg(s.end).arg(s.type, s.text);
        fail(QStringLiteral("NER-модель не нашла PER: [") + found.join(QStringLiteral(", "))
            + QStringLiteral("]"));
    }
    // Gets no database or cipher, and save() is not called, so the replacements stay in memory.
    anon::AnonStore store(1);
    anon::Anonymizer::Options options;
    options.ner = ner;
    anon::Anonymizer anonymizer(store, options);
    const anon::AnonResult result = anonymizer.analyze(PHRASE);
    for (const QString& left : { SURNAME, INN, PASSPORT_NUMBER, COMPANY })
        if (result.text.contains(left))
            fail(QStringLiteral("не скрыто: ") + left);
    // Accepts the placeholder closed at once or continued after a bar. The character after the 1
    // matters: without it [ФИО_10] would match too.
    if (!result.text.contains(QStringLiteral("[ФИО_1]")) && !result.text.contains(QStringLiteral("[ФИО_1|")))
        fail(QStringLiteral("нет заглушки ФИО"));
    return util::counted(std::int64_t(result.replacements.size()), QStringLiteral("замена"), QStringLiteral("замены"),
               QStringLiteral("замен"))
        + QStringLiteral(": ") + result.text.left(90) + QStringLiteral("…");
}

QString _check_anon(const fs::path&) { return check_anon_with({}); }

QString _check_pdf(const fs::path& tmp)
{
    const fs::path file = tmp / "selftest.pdf";
    // Zero-filled, so the failure text is valid even if nothing was written to it.
    char error[512] = {};
    if (!vd_selftest_make_pdf(util::path_to_utf8(file).c_str(), "Self-test PDF page", error, sizeof error))
        fail(QStringLiteral("PDF не создан: ") + QString::fromUtf8(error));
    const auto pages = pages::render_pdf(util::path_to_qstring(file), QStringLiteral("selftest.pdf"));
    // The order protects each access: front() needs a non-empty list, and the image is
    // dereferenced only once it is known to exist.
    if (pages.empty() || !pages.front().image || pages.front().image->data.isEmpty())
        fail(QStringLiteral("PDF не отрендерен"));
    return QStringLiteral("%1 стр., PNG %2, MuPDF %3")
        .arg(pages.size())
        .arg(util::counted(
            pages.front().image->data.size(), QStringLiteral("байт"), QStringLiteral("байта"), QStringLiteral("байт")))
        .arg(QString::fromUtf8(vd_selftest_mupdf_version()));
}

// Encodes a one-colour picture to HEIC and decodes it through the program's own reader. Only the
// size is compared, as lossy compression need not keep the colours exactly.
QString _check_heic(const fs::path& tmp)
{
    constexpr int width = 320, height = 200;
    const fs::path file = tmp / "selftest.heic";
    const pages::HeifLibrary* heif = pages::heif_library();
    if (!heif)
        fail(QStringLiteral("libheif не загружается"));
    {
        // The deleters come from the loaded library's function table. Owners are destroyed in
        // reverse order, image, encoder, then context, also when heif_ok throws, and all are gone
        // before the file is read back.
        std::unique_ptr<heif_context, void (*)(heif_context*)> ctx(heif->context_alloc(), heif->context_free);
        heif_encoder* raw_encoder = nullptr;
        heif_ok(heif->context_get_encoder_for_format(ctx.get(), heif_compression_HEVC, &raw_encoder));
        std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(raw_encoder, heif->encoder_release);
        heif->encoder_set_logging_level(encoder.get(), 0);
        heif_ok(heif->encoder_set_lossy_quality(encoder.get(), 80));
        heif_image* raw_image = nullptr;
        heif_ok(heif->image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &raw_image));
        std::unique_ptr<heif_image, void (*)(const heif_image*)> image(raw_image, heif->image_release);
        heif_ok(heif->image_add_plane(image.get(), heif_channel_interleaved, width, height, 8));
        int stride = 0;
        std::uint8_t* plane = heif->image_get_plane(image.get(), heif_channel_interleaved, &stride);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Rows are stride bytes apart, which may exceed the 320 * 3 = 960 bytes of pixels.
                // The pixel at x = 2, y = 1 starts at offset stride + 6.
                std::uint8_t* px = plane + y * stride + x * 3;
                px[0] = 200;
                px[1] = 30;
                px[2] = 30;
            }
        heif_image_handle* handle = nullptr;
        heif_ok(heif->context_encode_image(ctx.get(), image.get(), encoder.get(), nullptr, &handle));
        // Releases only the handle; the encoded image stays in the context, which is written out
        // next.
        heif->image_handle_release(handle);
        heif_ok(heif->context_write_to_file(ctx.get(), util::path_to_utf8(file).c_str()));
    }
    const auto frames = pages::open_frames(file);
    if (frames.empty() || frames.front().width() != width || frames.front().height() != height)
        fail(QStringLiteral("HEIC не прочитан"));
    return QStringLiteral("HEIC %1x%2, libheif %3")
        .arg(frames.front().width())
        .arg(frames.front().height())
        .arg(QString::fromUtf8(heif->get_version()));
}

QString _check_docx(const fs::path& tmp)
{
    const fs::path file = tmp / "selftest.docx";
    {
        auto doc = docx::Document::blank();
        doc.add_paragraph(QStringLiteral("Проверка"));
        doc.save(file);
    }
    const auto back = docx::Document::load(file);
    const auto paragraphs = back.paragraphs();
    // The added paragraph must come first, so the check also relies on blank() starting without
    // paragraphs of its own.
    if (paragraphs.empty() || paragraphs.front().text() != QStringLiteral("Проверка"))
        throw AssertionError();
    return QStringLiteral("DOCX создан и прочитан");
}

} // namespace verdolina::selftest
