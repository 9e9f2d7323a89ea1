// Requisites, organisations and contacts as the whole anonymizer masks them
// or leaves them: each table holds a class written the ways documents write
// it, the words after each value checked in clear, and rows of the
// neighbours that must stay in clear.
#include "anon/anonymizer.h"
#include "anon/detectors.h"
#include "anon_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace verdolina;
using namespace verdolina::anon;

namespace {

struct Row {
    const char* text;
    std::vector<const char*> hidden; // every letter and digit masked
    std::vector<const char*> clear; // no character masked
};

// The hidden values are sought in their order, each after the one before;
// the words of `clear` after the last hidden value when they occur there.
// Restoring gives the text back, unless a short name comes back as its
// firm's full name.
void expect_rows(const std::vector<Row>& rows, bool check_restore = true)
{
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        AnonStore store(1);
        Anonymizer anon(store);
        const AnonResult r = anon.analyze(text, { .save = false });
        if (check_restore) {
            EXPECT_EQ(anon.restore(r.text), text) << r.text.toStdString();
        }
        const auto covered = [&r](qsizetype i) {
            return std::any_of(r.replacements.begin(), r.replacements.end(),
                [i](const Replacement& rep) { return rep.start <= i && i < rep.end; });
        };
        const std::string shown = "\n  in:  " + text.toStdString() + "\n  out: " + r.text.toStdString();
        qsizetype after = 0;
        for (const char* v : row.hidden) {
            const QString value = QString::fromUtf8(v);
            const qsizetype at = text.indexOf(value, after);
            ASSERT_GE(at, 0) << v;
            after = std::max(after, at + value.size());
            for (qsizetype i = at; i < at + value.size(); ++i)
                if (text.at(i).isLetterOrNumber() && !covered(i)) {
                    ADD_FAILURE() << "not masked: " << v << shown;
                    break;
                }
        }
        for (const char* w : row.clear) {
            const QString words = QString::fromUtf8(w);
            qsizetype at = text.indexOf(words, after);
            if (at < 0)
                at = text.indexOf(words);
            ASSERT_GE(at, 0) << w;
            for (qsizetype i = at; i < at + words.size(); ++i)
                if (covered(i)) {
                    ADD_FAILURE() << "masked: " << w << shown;
                    break;
                }
        }
    }
}

} // namespace

// A phone's IMEI after its label in any of its forms, each slot's number a
// value of its own, by its Luhn check; a number without the label, or one
// that fails the check, stays.
TEST(RequisiteClasses, ImeiAfterItsLabel)
{
    expect_rows({
        { "смартфон Samsung, IMEI 1: 350917842165376, IMEI 2: 350917842165384, стоимостью 84 990 рублей",
            { "350917842165376", "350917842165384" }, { "стоимостью 84 990 рублей", "IMEI 1", "IMEI 2" } },
        { "IMEI1/IMEI2: 350917842165376/350917842165384 указаны на коробке", { "350917842165376", "350917842165384" },
            { "указаны на коробке" } },
        { "Из протокола осмотра телефона (IMEI 356938035643809) следует", { "356938035643809" }, { ") следует" } },
        { "ИМЕЙ 35-091784-216537-6 сообщил оператор", { "35-091784-216537-6" }, { "сообщил оператор" } },
        { "IMEI-код аппарата: 350917842165376; цвет чёрный", { "350917842165376" }, { "; цвет чёрный" } },
        { "номер IMEI\n350917842165376 установлен", { "350917842165376" }, { "установлен" } },
        // Neighbours.
        { "IMEI 350917842165377 указан с ошибкой", {}, { "350917842165377" } },
        { "мой имейл 350917842165376 не работает", {}, { "350917842165376" } },
        { "IMEI не указан. Договор № 350917842165376 от 01.02.2024", {}, { "350917842165376" } },
        { "IMEI 1: 350917842165376, артикул 350917842165384", { "350917842165376" }, { "350917842165384" } },
    });
}

// A postal item's identifier after a postal label, of either form, and in
// a postal list's column with its check; a number after another label, or
// one whose check fails in a list, stays.
TEST(RequisiteClasses, PostalItemIdentifiers)
{
    expect_rows({
        { "направлено заказным письмом, почтовый идентификатор 61406894123459. Ответа нет", { "61406894123459" },
            { ". Ответа нет" } },
        { "(почтовое отправление с идентификатором 35005990217438), однако ответа нет", { "35005990217438" },
            { "), однако ответа нет" } },
        { "ШПИ 19803597123453 вручено 12.11.2024", { "19803597123453" }, { "вручено 12.11.2024" } },
        { "трек-номер RA123456785RU, посылка в пути", { "RA123456785RU" }, { ", посылка в пути" } },
        { "Отчёт об отслеживании отправления с почтовым идентификатором\n30801202147361\n13.11.2024 Прибыло",
            { "30801202147361" }, { "13.11.2024 Прибыло" } },
        { "№\tАдресат\tШПИ\tМасса, кг\n1\tООО «Вектор»\t30801202147361\t0,020\n2\tООО «Альфа»\t30801202147378\t0,145",
            { "30801202147361", "30801202147378" }, { "0,020", "0,145" } },
        // Neighbours.
        { "заказ № 30801202147361 оплачен", {}, { "30801202147361" } },
        { "№\tАдресат\tШПИ\n1\tООО «Вектор»\t30801202147360", {}, { "30801202147360" } },
        { "номер 61406894123459 в журнале", {}, { "61406894123459" } },
        { "артикул RA123456785RU", {}, { "RA123456785RU" } },
    });
}

// A right's registration record built on a cadastral number is one value
// with it.
TEST(RequisiteClasses, RegistrationRecordOnACadastralNumber)
{
    expect_rows({
        { "Номер регистрации 77:08:0009012:4471-77/060/2024-7\nГосударственный регистратор",
            { "77:08:0009012:4471-77/060/2024-7" }, { "Государственный регистратор" } },
        { "2.1 Собственность, 50:21:0110203:1234-50/215/2019-3, 26.04.2019 11:42:18",
            { "50:21:0110203:1234-50/215/2019-3" }, { "26.04.2019 11:42:18" } },
        { "кадастровый номер 77:08:0009012:4471, этаж 9", { "77:08:0009012:4471" }, { "этаж 9" } },
    });
}

// A KPP after a firm's INN and a slash, whatever the row's label and
// separators; a ten-digit number that is no INN before a slash stays.
TEST(RequisiteClasses, KppAfterTheInnAndASlash)
{
    expect_rows({
        { "ИНН / КПП: 7701234567 / 770101001; р/с нет", { "7701234567", "770101001" }, { "; р/с нет" } },
        { "ИНН/КПП | 7707083893/770701001 | ОГРН", { "7707083893", "770701001" }, { "| ОГРН" } },
        { "реквизиты: 7707083893 / 770701001, адрес: нет", { "7707083893", "770701001" }, { ", адрес: нет" } },
        { "ИНН/КПП\tАдрес\n7707083893/770701001\tнет", { "7707083893", "770701001" }, {} },
        // Neighbours: no INN, no KPP's label.
        { "номера 1234567890 / 770101001 сверены", {}, { "770101001 сверены" } },
    });
}

// A personal account of a utility or a fund after its label; a treasury's
// account of a body and a number after other words stay.
TEST(RequisiteClasses, PersonalAccounts)
{
    expect_rows({
        { "задолженность по лицевому счёту № 1234567890 за период", { "1234567890" }, { "за период" } },
        { "Лицевой счет абонента: 0012345678, адрес: нет", { "0012345678" }, { ", адрес: нет" } },
        { "л/с 12-345678 закрыт", { "12-345678" }, { "закрыт" } },
        { "ЛС 4567891 (электроэнергия)", { "4567891" }, { "(электроэнергия)" } },
        { "ЕЛС 1234567890, платёжный документ", { "1234567890" }, { ", платёжный документ" } },
        { "лиц. счёт 987654, долг 1 500 руб.", { "987654" }, { "долг 1 500 руб." } },
        // Neighbours.
        { "УФК по г. Москве (ИФНС России № 7, л/с 04731A12345)", {}, { "04731A12345" } },
        { "лицевой счёт открыт 12.03.2020", {}, { "12.03.2020" } },
        { "ВЛСК 1234567 и ЛСК 7654321", {}, { "1234567", "7654321" } },
        { "приказ № 12-лс 1234567 от 01.02.2024, приказ № 05 ЛС 7654321", {}, { "1234567", "7654321" } },
    });
}

// Electronic tickets' numbers and bookings' codes after their labels; sums,
// banknotes and capitals' words of a heading stay.
TEST(RequisiteClasses, TicketsAndBookings)
{
    expect_rows({
        { "электронный билет № 5552123456789 на рейс SU 1234", { "5552123456789" }, { "на рейс SU 1234" } },
        { "номер авиабилета 555 2123456789, класс эконом", { "555 2123456789" }, { ", класс эконом" } },
        { "ЭБ 74512345678901 на поезд № 012А", { "74512345678901" }, { "на поезд № 012А" } },
        { "маршрутная квитанция электронного билета 2982123456789 выдана", { "2982123456789" }, { "выдана" } },
        { "Код бронирования: K7P2QM, места 12A и 12B", { "K7P2QM" }, { ", места 12A и 12B" } },
        { "PNR XZ4T9L (Аэрофлот)", { "XZ4T9L" }, { "(Аэрофлот)" } },
        { "номер брони 412345678 подтверждён", { "412345678" }, { "подтверждён" } },
        { "Бронь ЖЧ6Н4К аннулирована", { "ЖЧ6Н4К" }, { "аннулирована" } },
        // Neighbours.
        { "билеты на 125000000 руб. проданы", {}, { "125000000" } },
        { "билет Банка России номиналом 5000 рублей", {}, { "номиналом 5000 рублей" } },
        { "ДОГОВОР БРОНИРОВАНИЯ ГОСТИНИЦЫ № 12", {}, { "ГОСТИНИЦЫ" } },
        { "бронь на 3 ночи", {}, { "3 ночи" } },
    });
}

// A mobile after its trunk prefix in any grouping, or with its code in
// brackets or before a hyphen, and a phone broken by a line anywhere,
// inside a group of its digits too; a longer run of groups and sums stay.
TEST(RequisiteClasses, PhonesInAnyGroupingAndBrokenByALine)
{
    expect_rows({
        { "тел. +7 916 12 34 567, звонить днём", { "+7 916 12 34 567" }, { ", звонить днём" } },
        { "моб. 8 916 1234 567 (Ирина)", { "8 916 1234 567" }, {} },
        { "+7 (916) 1-234-567 — номер истца", { "+7 (916) 1-234-567" }, { "— номер истца" } },
        { "контакт (916) 12 34 567 по вечерам", { "(916) 12 34 567" }, { "по вечерам" } },
        { "контакт 916-123-45-67 по вечерам", { "916-123-45-67" }, { "по вечерам" } },
        { "+7 91612 34567 — рабочий", { "+7 91612 34567" }, { "— рабочий" } },
        { "тел. 8 (916) 123-4\n5-67, эл. почта нет", { "8 (916) 123-4\n5-67" }, { ", эл. почта нет" } },
        { "тел. (4722) 34-1\n5-72, приёмная", { "(4722) 34-1\n5-72" }, { ", приёмная" } },
        { "+7 916 123 45\n67 — мобильный", { "+7 916 123 45\n67" }, { "— мобильный" } },
        // Neighbours.
        { "коды 8 916 12 34 567 89 сверены", {}, { "8 916 12 34 567 89" } },
        { "сумма 8 912 345 678 901 руб.", {}, { "8 912 345 678 901" } },
        { "в 2019-2020 годах 916 раз", {}, { "916 раз" } },
    });
}

// A register's record number has an OGRN's shape and check: after its own
// label it stays, while the OGRN beside it is masked.
TEST(RequisiteClasses, RecordNumbersAreNoOgrn)
{
    expect_rows({
        { "ОГРН 1027700132195, ГРН 2207700123453 от 12.03.2022", { "1027700132195" }, { "2207700123453" } },
        { "ГРН и дата внесения в ЕГРЮЛ записи | 2227700012340 | 01.02.2022", {}, { "2227700012340" } },
        { "за государственным регистрационным номером записи 2207700123453", {}, { "2207700123453" } },
        { "ГРНИП 304500116000157 от 01.02.2004", {}, { "304500116000157" } },
        // An OGRN without a label, and after its long label, stays masked.
        { "зарегистрирован за номером 304500116000157", { "304500116000157" }, {} },
        { "основной государственный регистрационный номер 1027700132195", { "1027700132195" }, {} },
    });
}

// A budget code in a payment's table, in its column or after its label in
// a row, and one of a code's shape where the text speaks of budget codes,
// is no account; the accounts beside it stay masked.
TEST(RequisiteClasses, BudgetCodesAreNoAccounts)
{
    expect_rows({
        { "Счёт | КБК | Сумма\n40817810099910004312 | 18210102010011000110 | 1 500,00", { "40817810099910004312" },
            { "18210102010011000110 | 1 500,00" } },
        { "Счёт получателя\tКБК\n40817810099910004312\t18210102010011000110", { "40817810099910004312" },
            { "18210102010011000110" } },
        { "р/с 40702810438000060473\nКБК | 18811601123010001140", { "40702810438000060473" },
            { "18811601123010001140" } },
        { "КБК и счёт: 18210102010011000110, 40817810099910004312.", { "40817810099910004312" },
            { "18210102010011000110" } },
        // Without a word of budget codes, a number after an account's word is an account.
        { "счёт: 18210102010011000110", { "18210102010011000110" }, {} },
    });
}

// A bank and a payment system stay in clear wherever they are named, a
// party too, and so does a bank's site; a firm beside them stays masked.
TEST(RequisiteClasses, BanksAndPaymentSystemsInClear)
{
    expect_rows({
        { "Кредитор: АО «ВОК Банк», сайт www.vokbank.ru; Заёмщик: ООО «Вектор»", { "ООО «Вектор»" },
            { "АО «ВОК Банк», сайт www.vokbank.ru" } },
        { "Истец: ПАО «Совкомбанк» к ответчику Иванову И.И.", { "Иванову И.И." }, { "ПАО «Совкомбанк»" } },
        { "Акционерное общество «Волго-Окский коммерческий банк», БИК 042202847", {},
            { "Акционерное общество «Волго-Окский коммерческий банк»" } },
        { "карта, выпущенная банком «Открытие», оплата через alfa-bank.ru", {}, { "«Открытие»", "alfa-bank.ru" } },
        { "картой компании «Mastercard», картой платёжной системы «Мир», картой «Visa»", {},
            { "«Mastercard»", "«Мир»", "«Visa»" } },
        // Neighbours: a firm whose name only looks so, a lawyer's site.
        { "Исполнитель: ООО «Банкротное бюро», сайт bankrot-help.ru", { "ООО «Банкротное бюро»", "bankrot-help.ru" },
            {} },
    });
}

// State bodies by their short names, an institution's form before its
// quoted name, an executor's line and a firm's short name inside another
// hyphenated word stay in clear; the firm's short name alone is masked.
TEST(RequisiteClasses, OrganisationsThatAreNoFirms)
{
    expect_rows({
        { "Утверждена постановлением Госкомстата России от 05.01.2004 № 1", {}, { "Госкомстата России" } },
        { "жалоба в Ростехнадзор и Госжилинспекцию, запрос в Росгвардию", {},
            { "Ростехнадзор", "Госжилинспекцию", "Росгвардию" } },
        { "Лечащий врач ГБУЗ НСО «ГНОКБ» Вайсман Григорий Ефимович указал", { "Вайсман Григорий Ефимович" },
            { "ГБУЗ НСО «ГНОКБ»", "указал" } },
        { "Исп. Петрова А.А.\nтел. 8 (495) 123-45-67", { "Петрова А.А.", "8 (495) 123-45-67" }, { "Исп." } },
        // Firms with a state's prefix in their names stay masked.
        { "Истец: ПАО «Ростелеком», ответчик: ПАО «Росгосстрах»", { "ПАО «Ростелеком»", "ПАО «Росгосстрах»" }, {} },
    });
    expect_rows({ { "Истец ООО «Волгострой-Сервис». Ответ Волгострой дал. Склад в Волгострой-Сити открыт.",
                    { "ООО «Волгострой-Сервис»", "Волгострой" }, { "Волгострой-Сити" } } },
        false);
}
